import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { outlineRows, visibleTopics, walkVisibleTopics, walkOutlineRows } from "./visibility";
import { testMap } from "./testMaps";
import type { OutlineRows } from "./visibility";

const pairs = (rows: OutlineRows) => rows.nodes.map((node, i) => [node.id, rows.depths[i]]);
import type { MapNode } from "../core/model";

const ids = (nodes: { id: string }[]) => nodes.map((n) => n.id);

describe("visibleTopics", () => {
  const tree = { A: ["B", "C"], C: ["D"] };
  it.each<{ name: string; extra: Record<string, Partial<MapNode>>; focus: string | null; expected: string[] }>([
    { name: "whole tree, last child's subtree first", extra: {}, focus: null, expected: ["A", "C", "D", "B"] },
    { name: "collapsed topic shown, its children not", extra: { C: { isCollapsed: true } }, focus: null, expected: ["A", "C", "B"] },
    { name: "focus on a grandchild hides the uncle", extra: {}, focus: "D", expected: ["A", "C", "D"] },
    { name: "focus on a leaf child", extra: {}, focus: "B", expected: ["A", "B"] },
    { name: "focus naming no topic is no focus", extra: {}, focus: "gone", expected: ["A", "C", "D", "B"] },
    { name: "focus on a collapsed topic keeps it, not its children", extra: { C: { isCollapsed: true } }, focus: "C", expected: ["A", "C"] },
  ])("$name", ({ extra, focus, expected }) => {
    expect(ids(visibleTopics(testMap(tree, extra), focus))).toEqual(expected);
  });

  it("draws floating topics and orphans after the root's tree, in map order", () => {
    const doc = testMap({ A: ["B"], E: ["F"] }, { O: { parentId: "deleted" } });
    expect(ids(visibleTopics(doc, null))).toEqual(["A", "B", "E", "F", "O"]);
    expect(ids(outlineRows(doc).nodes)).toEqual(["A", "B"]);
  });

  it("hides the root's tree when the focus lies in a floating tree, and floating trees outside it", () => {
    const doc = testMap({ A: ["B"], E: ["F"], G: [] });
    expect(ids(visibleTopics(doc, "F"))).toEqual(["E", "F"]);
    expect(ids(visibleTopics(doc, "B"))).toEqual(["A", "B"]);
  });

  it("never draws a topic whose existing parent does not list it, nor a child under a hidden parent", () => {
    const doc = testMap({ A: ["B"], C: ["D"] }, { C: { parentId: "A" }, D: { parentId: "C" } });
    expect(ids(visibleTopics(doc, null))).toEqual(["A", "B"]);
  });

  it("skips child ids that name no topic and survives cycles in childIds", () => {
    const { ghost: _, ...nodes } = testMap({ A: ["B", "ghost"], B: ["A", "B"] }).nodes;
    const doc = { ...testMap({ A: ["B"] }), nodes };
    expect(ids(visibleTopics(doc, null))).toEqual(["A", "B"]);
    expect(pairs(outlineRows(doc))).toEqual([["A", 0], ["B", 1]]);
  });

  it("returns every topic in map order when the root is missing", () => {
    const doc = testMap({ A: ["B"] }, { Z: {} }, "missing");
    expect(ids(visibleTopics(doc, "B"))).toEqual(["A", "B", "Z"]);
    expect(outlineRows(doc)).toEqual({ nodes: [], depths: [] });
  });
});

describe("visible topics and outline rows on sound trees", () => {
  // Sound trees take a walk without bookkeeping; any doubt must fall back to the general walk,
  // so both agree on every map, sound, damaged or floating.
  const ids = ["A", "B", "C", "D", "E", "F", "G"];
  const topic = fc.record({
    childIds: fc.array(fc.constantFrom(...ids, "ghost"), { maxLength: 4 }),
    // Mostly the parent that lists the topic, so that many maps are sound.
    parent: fc.oneof({ arbitrary: fc.constant("listed"), weight: 12 }, fc.constant(null), fc.constantFrom(...ids, "ghost", "")),
    isCollapsed: fc.boolean(),
  });
  it("agrees with the general walk on random maps", () => {
    fc.assert(
      fc.property(fc.array(topic, { minLength: ids.length, maxLength: ids.length }), (topics) => {
        const tree: Record<string, string[]> = {};
        ids.forEach((id, i) => (tree[id] = topics[i].childIds));
        const lister = (id: string) => ids.find((p) => tree[p].includes(id)) ?? null;
        const extra: Record<string, Partial<MapNode>> = {};
        ids.forEach((id, i) => {
          const parent = topics[i].parent;
          extra[id] = { isCollapsed: topics[i].isCollapsed, parentId: parent === "listed" ? lister(id) : parent };
        });
        extra.A.parentId = topics[0].parent === "listed" ? null : extra.A.parentId;
        const doc = testMap(tree, extra);
        expect(visibleTopics(doc, null)).toEqual(walkVisibleTopics(doc, null));
        expect(outlineRows(doc)).toEqual(walkOutlineRows(doc));
      }),
      { numRuns: 2000 },
    );
  });
});

describe("outlineRows", () => {
  it("lists first child first with depths, collapsed branches included", () => {
    for (const collapsed of [false, true]) {
      const doc = testMap({ A: ["B", "C"], C: ["D"] }, { C: { isCollapsed: collapsed } });
      expect(pairs(outlineRows(doc))).toEqual([["A", 0], ["B", 1], ["C", 1], ["D", 2]]);
    }
  });
});

import { describe, expect, it } from "vitest";
import { buildDocument, deepFreeze, withoutTopic } from "./fixtures";
import { type MapDocument } from "./model";
import { cloneSubtree, isAncestor, subtreeIds, topLevelIds } from "./subtree";

// root ─ a ─ a1 ─ a1x
//      │    └ a2
//      └ b
const doc = deepFreeze(
  buildDocument(
    { root: ["a", "b"], a: ["a1", "a2"], a1: ["a1x"] },
    { a1: { note: "keep", futureField: { nested: [1, 2] } }, float: { id: "float", text: "F", parentId: null, childIds: ["f1"] }, f1: { id: "f1", parentId: "float", childIds: [] } },
  ),
);

// A file with a cycle (c1 → c2 → c1), a topic under two parents (shared) and a child list that
// names a topic which is missing.
const broken = deepFreeze(withoutTopic(buildDocument({ root: ["c1", "p", "q"], c1: ["c2"], c2: ["c1"], p: ["shared"], q: ["shared", "ghost"] }), "ghost"));

describe("subtreeIds", () => {
  it.each([
    { name: "a branch", id: "a", expected: ["a", "a1", "a1x", "a2"] },
    { name: "a leaf", id: "b", expected: ["b"] },
    { name: "a missing id, listed alone", id: "nope", expected: ["nope"] },
    { name: "a floating topic", id: "float", expected: ["float", "f1"] },
  ])("$name", ({ id, expected }) => {
    expect(subtreeIds(doc, id).sort()).toEqual(expected.sort());
  });

  it("lists each topic once through cycles and second parents, missing ids included", () => {
    expect(subtreeIds(broken, "root").sort()).toEqual(["c1", "c2", "ghost", "p", "q", "root", "shared"]);
    expect(subtreeIds(broken, "c2").sort()).toEqual(["c1", "c2"]);
  });
});

describe("cloneSubtree", () => {
  it("copies every field of every topic below, unknown ones included, sharing nothing", () => {
    const copy = cloneSubtree(doc, "a");
    expect(Object.keys(copy).sort()).toEqual(["a", "a1", "a1x", "a2"]);
    expect(copy.a1).toEqual(doc.nodes.a1);
    expect(copy.a1).not.toBe(doc.nodes.a1);
    expect(copy.a1.position).not.toBe(doc.nodes.a1.position);
    expect((copy.a1 as unknown as { futureField: unknown }).futureField).toEqual({ nested: [1, 2] });
    copy.a1.childIds.push("x"); // the copies are the caller's to change
    expect(doc.nodes.a1.childIds).toEqual(["a1x"]);
  });

  it("skips ids that name no topic and stops at cycles", () => {
    expect(Object.keys(cloneSubtree(broken, "q")).sort()).toEqual(["q", "shared"]);
    expect(Object.keys(cloneSubtree(broken, "c1")).sort()).toEqual(["c1", "c2"]);
    expect(cloneSubtree(doc, "nope")).toEqual({});
  });
});

describe("isAncestor", () => {
  it.each([
    { name: "parent", ancestor: "a", id: "a1", expected: true },
    { name: "root over a deep topic", ancestor: "root", id: "a1x", expected: true },
    { name: "a topic over itself", ancestor: "a", id: "a", expected: false },
    { name: "child over parent", ancestor: "a1", id: "a", expected: false },
    { name: "sibling", ancestor: "b", id: "a1", expected: false },
    { name: "root over a floating topic", ancestor: "root", id: "f1", expected: false },
    { name: "a missing topic", ancestor: "root", id: "nope", expected: false },
    { name: "the root, which has no parent", ancestor: "a", id: "root", expected: false },
  ])("$name: $expected", ({ ancestor, id, expected }) => {
    expect(isAncestor(doc, ancestor, id)).toBe(expected);
  });

  it("ends on a parentId cycle", () => {
    const loop = buildDocument({}, { x: { id: "x", parentId: "y", childIds: [] }, y: { id: "y", parentId: "x", childIds: [] } });
    expect(isAncestor(loop, "z", "x")).toBe(false);
    expect(isAncestor(loop, "y", "x")).toBe(true);
  });
});

describe("topLevelIds", () => {
  it.each([
    { name: "[child, parent] gives the parent", ids: ["a1", "a"], expected: ["a"] },
    { name: "a deep descendant is dropped", ids: ["a1x", "b", "a"], expected: ["b", "a"] },
    { name: "unrelated topics keep their order", ids: ["b", "a1"], expected: ["b", "a1"] },
    { name: "the root is kept and swallows everything", ids: ["a2", "root", "f1"], expected: ["root", "f1"] },
    { name: "missing ids are skipped", ids: ["nope", "a2"], expected: ["a2"] },
    { name: "a repeated id is kept once", ids: ["b", "b"], expected: ["b"] },
  ])("$name", ({ ids, expected }) => {
    expect(topLevelIds(doc, ids)).toEqual(expected);
  });

  it("ends on a parentId cycle", () => {
    const loop = buildDocument({}, { x: { id: "x", parentId: "y", childIds: [] }, y: { id: "y", parentId: "x", childIds: [] } });
    expect(topLevelIds(loop, ["x"])).toEqual(["x"]);
  });
});

describe("walks over a deep chain", () => {
  // root → c1 → c2 → … → c20000: recursion or a walk per topic and level would not finish.
  const depth = 20_000;
  const tree: Record<string, string[]> = { root: ["c1"] };
  for (let i = 1; i < depth; i++) tree[`c${i}`] = [`c${i + 1}`];
  const chain = buildDocument(tree);
  const all = Object.keys(chain.nodes).reverse();

  it("finds the top of a selection of every topic, deepest first", () => {
    expect(topLevelIds(chain, all)).toEqual(["root"]);
    expect(topLevelIds(chain, all.slice(0, -1))).toEqual(["c1"]);
  });

  it("lists and copies the whole chain", () => {
    expect(subtreeIds(chain, "c1").length).toBe(depth);
    expect(Object.keys(cloneSubtree(chain, "root")).length).toBe(depth + 1);
    expect(isAncestor(chain, "root", `c${depth}`)).toBe(true);
  });
});

// The derived lists the canvas and the outline draw from, kept up to date edit by edit (patched,
// or with one branch's block replaced), against the same lists built afresh from the document;
// and the places the kept layout gives, against a full run.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { layoutDocument } from "../core/layout";
import type { MapDocument } from "../core/model";
import { buildCullIndex, type CullIndex } from "../geometry/cullIndex";
import type { Rect } from "../geometry/culling";
import { outlineRows, placesIn, visibleTopics } from "../geometry/visibility";
import { createDriver } from "./testDriver";

const windows: Rect[] = [
  { left: -1e7, top: -1e7, right: 1e7, bottom: 1e7 },
  { left: 0, top: -300, right: 700, bottom: 300 },
  { left: 500, top: 0, right: 1400, bottom: 900 },
];
const answers = (index: CullIndex) =>
  windows.map((r) => ({ topics: index.topicsIn(r), edges: index.edgesIn(r, null), links: index.crossLinksIn(r) }));

// A root with three branches, one collapsed, a floating topic with a child, and a cross-link.
function startDocument(): MapDocument {
  const tree = { root: ["a", "b", "c", "f"], a: ["a1", "a2"], b: ["b1"], c: ["c1", "c2"], f: ["f1"] };
  const built = buildDocument(tree, { c: { isCollapsed: true }, f: { parentId: null, position: { dx: 900, dy: 600 } } });
  const doc = { ...built, nodes: { ...built.nodes, root: { ...built.nodes.root, childIds: ["a", "b", "c"] } } };
  return layoutDocument({ ...doc, relationships: [{ id: "r1", fromId: "a1", toId: "b1", color: 1, label: null }] }, 0, null);
}

// Five branches of four topics with three each, one branch collapsed, a floating topic with a
// child, and a cross-link: an edit in one branch moves most of the map's topics, more than the
// kept lists take one by one.
function largerDocument(): MapDocument {
  const tree: Record<string, string[]> = { root: ["a", "b", "c", "d", "e"], f: ["f1"] };
  for (const branch of ["a", "b", "c", "d", "e"]) {
    tree[branch] = [1, 2, 3, 4].map((k) => `${branch}${k}`);
    for (const child of tree[branch]) tree[child] = [1, 2, 3].map((k) => `${child}_${k}`);
  }
  const built = buildDocument(tree, { c: { isCollapsed: true }, f: { parentId: null, position: { dx: 900, dy: 600 } } });
  return layoutDocument({ ...built, relationships: [{ id: "r1", fromId: "a1", toId: "d2_3", color: 1, label: null }] }, 0, null);
}

const EDITS = ["addChild", "addSibling", "deleteNode", "undo", "redo", "toggleCollapse", "rename", "copyPaste", "cut", "focus"] as const;
const step = fc.record({ edit: fc.constantFrom(...EDITS), pick: fc.nat() });

describe("derived lists kept edit by edit", () => {
  it.each([
    ["a small map", startDocument, 150],
    ["a map where one edit moves most topics", largerDocument, 60],
  ] as const)("equal the lists built afresh after every edit: %s", (_, start, numRuns) => {
    fc.assert(
      fc.property(fc.array(step, { minLength: 1, maxLength: 25 }), (steps) => {
        const driver = createDriver(start());
        const { store } = driver.editor;
        let count = 0;
        for (const { edit, pick } of steps) {
          const before = store.getState().live.document;
          const ids = Object.keys(before.nodes);
          const id = ids[pick % ids.length];
          driver.select(id);
          if (edit === "addChild") driver.addChild();
          else if (edit === "addSibling") driver.addSibling();
          else if (edit === "deleteNode") driver.deleteNode();
          else if (edit === "undo") driver.undo();
          else if (edit === "redo") driver.redo();
          else if (edit === "toggleCollapse") driver.toggleCollapse(id);
          else if (edit === "rename") driver.updateNode(id, { text: "Renamed " + "x".repeat(pick % 40) });
          else if (edit === "copyPaste") {
            driver.copy();
            driver.select(ids[(pick >> 3) % ids.length]);
            driver.paste();
          } else if (edit === "cut") driver.cut();
          else driver.editor.store.update((s) => ({ ...s, focusId: pick % 3 === 0 ? id : null }));
          const s = store.getState();
          const doc = s.live.document;
          const fresh = visibleTopics(doc, s.focusId);
          const kept = store.visibleTopics();
          expect(kept.length).toBe(fresh.length);
          kept.forEach((node, i) => expect(node).toBe(fresh[i]));
          const rows = store.outlineRows();
          const freshRows = outlineRows(doc);
          expect(rows.depths).toEqual(freshRows.depths);
          rows.nodes.forEach((node, i) => expect(node).toBe(freshRows.nodes[i]));
          // The sidebar lists a deferred document and may ask for the one before again.
          if (pick % 2 === 1) {
            const earlier = store.outlineRows(before);
            expect(earlier.depths).toEqual(outlineRows(before).depths);
            earlier.nodes.forEach((node, i) => expect(node).toBe(outlineRows(before).nodes[i]));
            expect(store.outlineRows(doc)).toBe(rows);
          }
          expect(answers(store.cullIndex())).toEqual(answers(buildCullIndex(doc, fresh)));
          // Whichever way the layout got there (a full run, an incremental one, or after undo and
          // redo handed the cache across), every topic stands where a full run places it.
          const laid = layoutDocument({ ...doc, nodes: { ...doc.nodes } }, doc.layout, null);
          for (const topicId of Object.keys(doc.nodes)) expect(doc.nodes[topicId].position, topicId).toEqual(laid.nodes[topicId].position);
          count++;
        }
        return count === steps.length;
      }),
      { numRuns },
    );
  });

  it("find their topics after a long run of edits in one branch, an undo and an edit elsewhere", () => {
    // Each edit inside a branch replaces one block of the kept lists; past sixteen the places are
    // made afresh, and the list an undo steps back to must not be read with the new ones.
    const driver = createDriver(largerDocument());
    const { store } = driver.editor;
    const agree = () => {
      const doc = store.getState().live.document;
      const fresh = visibleTopics(doc, null);
      store.visibleTopics().forEach((node, i) => expect(node).toBe(fresh[i]));
      store.outlineRows().nodes.forEach((node, i) => expect(node).toBe(outlineRows(doc).nodes[i]));
      // A topic looked up in the lists, as the cull index looks up the ends of cross-links.
      expect(placesIn(store.outlineRows().nodes)?.("e1")).toBe(outlineRows(doc).nodes.findIndex((node) => node.id === "e1"));
      expect(placesIn(store.visibleTopics())?.("e1")).toBe(fresh.findIndex((node) => node.id === "e1"));
    };
    for (let i = 0; i < 18; i++) {
      driver.select(`e${1 + (i % 4)}_${1 + (i % 3)}`).addChild();
      agree();
    }
    driver.undo();
    agree();
    driver.updateNode("b2_1", { text: "Renamed after the undo" });
    agree();
  });
});

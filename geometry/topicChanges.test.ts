import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { rememberChange } from "../core/access";
import { buildCullIndex, createCullIndexer, type CullIndex } from "./cullIndex";
import { changedTopics } from "./topicChanges";
import { createOutlineRows, createVisibleTopics, outlineRows, visibleTopics } from "./visibility";
import { testMap } from "./testMaps";
import type { Rect } from "./culling";
import type { MapDocument, MapNode } from "../core/model";

// C is collapsed (G hidden); I floats with its child J; a cross-link joins E and H.
const base: MapDocument = Object.freeze({
  ...testMap({ A: ["B", "C", "D"], B: ["E", "F"], C: ["G"], D: ["H"], I: ["J"] }, { C: { isCollapsed: true }, I: { parentId: null } }),
  relationships: Object.freeze([{ id: "r1", fromId: "E", toId: "H", label: null }]) as MapDocument["relationships"],
});

// With `noting`, every edited record notes what it changed, as the editor's edits do, so that the
// derived lists work from that list (and replace a branch's block) instead of comparing topics.
let noting = false;
function withTopics(doc: MapDocument, topics: Record<string, MapNode | null>): MapDocument {
  const nodes: Record<string, MapNode> = { ...doc.nodes };
  for (const [id, node] of Object.entries(topics)) {
    if (node === null) delete nodes[id];
    else nodes[id] = Object.freeze(node);
  }
  if (noting) rememberChange(nodes, doc.nodes, Object.keys(topics));
  return Object.freeze({ ...doc, nodes: Object.freeze(nodes) });
}
function edit(doc: MapDocument, id: string, change: Partial<MapNode>): MapDocument {
  return withTopics(doc, { [id]: { ...doc.nodes[id], ...change } });
}
const leafOf = (doc: MapDocument, id: string, parentId: string): MapNode => ({ ...doc.nodes.F, id, parentId, childIds: [], text: id });
const at = (dx: number, dy: number) => ({ position: { dx, dy } });

const windows: Rect[] = [
  { left: -1e7, top: -1e7, right: 1e7, bottom: 1e7 },
  { left: -100, top: -100, right: 300, bottom: 200 },
  { left: 4000, top: -4000, right: 9000, bottom: -1000 },
];

/** Everything the index answers, in a form that compares records by content and order. */
function answers(index: CullIndex) {
  return windows.map((r) => ({
    topics: index.topicsIn(r),
    edges: index.edgesIn(r, null),
    edgesDragging: index.edgesIn(r, new Set(["B"])),
    links: index.crossLinksIn(r),
  }));
}

type Case = { name: string; change: (doc: MapDocument) => MapDocument; focus?: string | null; patched: boolean };

const cases: Case[] = [
  { name: "a topic's text grows to many lines", change: (d) => edit(d, "E", { text: "long ".repeat(400) }), patched: true },
  { name: "a leaf moves far into other cells", change: (d) => edit(d, "F", at(7000, -3000)), patched: true },
  { name: "a parent moves (its edges follow)", change: (d) => edit(d, "B", at(5000, -2000)), patched: true },
  { name: "a cross-link end moves", change: (d) => edit(d, "H", at(6000, -1500)), patched: true },
  { name: "a hidden topic changes", change: (d) => edit(d, "G", { text: "hidden", ...at(8000, -2000) }), patched: true },
  { name: "a floating topic and the root change together", change: (d) => edit(edit(d, "I", at(4500, -3500)), "A", { color: 1 }), patched: true },
  { name: "only the title changes", change: (d) => Object.freeze({ ...d, fileName: "x" }), patched: true },
  { name: "a branch expands", change: (d) => edit(d, "C", { isCollapsed: false }), patched: false },
  { name: "children are reordered", change: (d) => edit(d, "B", { childIds: ["F", "E"] }), patched: false },
  { name: "a topic is re-parented", change: (d) => edit(edit(edit(d, "J", { parentId: "B" }), "B", { childIds: ["E", "F", "J"] }), "I", { childIds: [] }), patched: false },
  {
    name: "a topic is added",
    change: (d) => edit(Object.freeze({ ...d, nodes: { ...d.nodes, K: { ...d.nodes.F, id: "K" } } }), "F", { childIds: ["K"] }),
    patched: false,
  },
  // Heights are carried over from the last build by place; these shift the places around a change of look.
  {
    name: "a topic is added and the next one's title grows",
    change: (d) => edit(edit(Object.freeze({ ...d, nodes: { ...d.nodes, K: { ...d.nodes.F, id: "K" } } }), "F", { childIds: ["K"] }), "D", { text: "long ".repeat(300) }),
    patched: false,
  },
  { name: "a branch collapses and a later title grows", change: (d) => edit(edit(d, "B", { isCollapsed: true }), "H", { text: "long ".repeat(300) }), patched: false },
  { name: "the line width changes", change: (d) => Object.freeze({ ...d, lineWidth: 40 }), patched: true },
  // Changes of the tree inside one branch, in sound trees: with noted changes, the branch's block is replaced.
  { name: "a leaf gets a child", change: (d) => withTopics(d, { F: { ...d.nodes.F, childIds: ["K"] }, K: leafOf(d, "K", "F") }), patched: false },
  { name: "a leaf is deleted", change: (d) => withTopics(d, { B: { ...d.nodes.B, childIds: ["E"] }, F: null }), patched: false },
  { name: "a branch with a cross-link end is deleted", change: (d) => withTopics(d, { A: { ...d.nodes.A, childIds: ["B", "C"] }, D: null, H: null }), patched: false },
  { name: "a topic moves within its branch", change: (d) => withTopics(d, { B: { ...d.nodes.B, childIds: ["F"] }, F: { ...d.nodes.F, childIds: ["E"] }, E: { ...d.nodes.E, parentId: "F" } }), patched: false },
  {
    name: "a branch collapses and a topic elsewhere moves",
    change: (d) => withTopics(d, { B: { ...d.nodes.B, isCollapsed: true }, H: { ...d.nodes.H, ...at(5000, 900) } }),
    patched: false,
  },
  { name: "a floating topic gets a child", change: (d) => withTopics(d, { J: { ...d.nodes.J, childIds: ["L"] }, L: leafOf(d, "L", "J") }), patched: false },
  { name: "children added under two branches", change: (d) => withTopics(d, { E: { ...d.nodes.E, childIds: ["M"] }, M: leafOf(d, "M", "E"), H: { ...d.nodes.H, childIds: ["N"] }, N: leafOf(d, "N", "H") }), patched: false },
  { name: "the focus moves to a branch", change: (d) => edit(d, "E", at(5500, -2500)), focus: "B", patched: true },
];

describe.each([false, true])("patched visible topics and cull index (changes noted: %s)", (noted) => {
  beforeEach(() => void (noting = noted));
  afterEach(() => void (noting = false));

  it.each(cases)("$name: changedTopics tells a patchable change", ({ change, patched }) => {
    expect(changedTopics(base, change(base)) !== null).toBe(patched);
  });

  it.each(cases)("$name: answers exactly what a full rebuild does", ({ change, focus = null }) => {
    const visible = createVisibleTopics();
    const indexer = createCullIndexer();
    const outline = createOutlineRows();
    const first = indexer(base, visible(base, null));
    outline(base);
    // Two steps: the edit, and the edit of the edited document, so a patch also starts from a patch;
    // then back and forth between the three documents, as undo and redo hand them back.
    const docs = [base];
    docs.push(change(docs[0]));
    docs.push(edit(docs[1], "D", at(300, 9000)));
    docs.push(edit(docs[0], "D", at(-300, 9000)));
    for (const doc of [docs[1], docs[2], docs[1], docs[0], docs[3], docs[0], docs[1], docs[2], docs[1], docs[0], docs[1], docs[2]]) {
      const topics = visible(doc, focus);
      const full = visibleTopics(doc, focus);
      expect(topics).toEqual(full);
      topics.forEach((node, i) => expect(node).toBe(full[i]));
      expect(answers(indexer(doc, topics))).toEqual(answers(buildCullIndex(doc, full)));
      const rows = outline(doc);
      expect(rows).toEqual(outlineRows(doc));
      outlineRows(doc).nodes.forEach((node, i) => expect(rows.nodes[i]).toBe(node));
    }
    // An index made earlier still answers for its own document once the parts have moved on.
    expect(answers(first)).toEqual(answers(buildCullIndex(base, visibleTopics(base, null))));
  });

  it("a focus that moves to a branch of the same size gives the new branch's topics", () => {
    const indexer = createCullIndexer();
    indexer(base, visibleTopics(base, "E"));
    const topics = visibleTopics(base, "H");
    expect(answers(indexer(base, topics))).toEqual(answers(buildCullIndex(base, topics)));
  });

  it("a topic that a second parent also lists moves: the edges from both parents follow", () => {
    const visible = createVisibleTopics();
    const indexer = createCullIndexer();
    // F names B as its parent, and D lists it too; then F, and D's own parent, move.
    let doc = edit(base, "D", { childIds: ["H", "F"] });
    indexer(doc, visible(doc, null));
    for (const [id, dx] of [["F", 7000], ["H", 6000], ["F", -5000]] as const) {
      doc = edit(doc, id, at(dx, -2500));
      const full = visibleTopics(doc, null);
      expect(answers(indexer(doc, visible(doc, null)))).toEqual(answers(buildCullIndex(doc, full)));
    }
  });

  it("a long run of small edits keeps agreeing with a full rebuild", () => {
    const visible = createVisibleTopics();
    const indexer = createCullIndexer();
    const ids = Object.keys(base.nodes);
    let doc = base;
    for (let step = 0; step < 60; step++) {
      const id = ids[(step * 7) % ids.length];
      doc = edit(doc, id, { ...at(((step * 1931) % 20000) - 10000, ((step * 733) % 9000) - 4500), text: "t".repeat(step * 13) });
      const full = visibleTopics(doc, null);
      expect(answers(indexer(doc, visible(doc, null)))).toEqual(answers(buildCullIndex(doc, full)));
    }
  });
});

describe("an index patched many times over", () => {
  it("makes its grids again once many items are tested by every query, and keeps answering as a full rebuild", () => {
    // Eight edits of 600 topics each: more moved boxes than every query should test.
    const ids = Array.from({ length: 5000 }, (_, i) => `t${i}`);
    const big = testMap({ A: ids.slice(0, 50), ...Object.fromEntries(ids.slice(0, 50).map((p, i) => [p, ids.slice(50 + i * 99, 50 + (i + 1) * 99)])) });
    const visible = createVisibleTopics();
    const indexer = createCullIndexer();
    indexer(big, visible(big, null));
    let doc = big;
    for (let step = 0; step < 8; step++) {
      const moved: Record<string, MapNode> = {};
      for (let k = 0; k < 600; k++) {
        const id = ids[50 + step * 600 + k];
        moved[id] = { ...doc.nodes[id], position: { dx: 9000 + 40 * k, dy: -4000 + 300 * step } };
      }
      const nodes = { ...doc.nodes, ...moved };
      rememberChange(nodes, doc.nodes, Object.keys(moved));
      doc = { ...doc, nodes };
      const full = visibleTopics(doc, null);
      expect(answers(indexer(doc, visible(doc, null)))).toEqual(answers(buildCullIndex(doc, full)));
    }
  });
});

describe("a kept walk over maps whose topics keep being replaced", () => {
  it("finds topics in each new list, also once it has numbered many ids that are gone", () => {
    const visible = createVisibleTopics();
    const indexer = createCullIndexer();
    // Each round is a map of 300 new ids (a file opened over the last, say); the places of the
    // numbers given to the gone ones must not answer for the new list.
    for (let round = 0; round < 24; round++) {
      const ids = Array.from({ length: 300 }, (_, i) => `r${round}t${(i * 7) % 300}`);
      let doc = testMap({ A: ids.slice(0, 20), ...Object.fromEntries(ids.slice(0, 20).map((p, i) => [p, ids.slice(20 + i * 14, 34 + i * 14)])) });
      indexer(doc, visible(doc, null));
      const id = ids[(round * 37) % 300];
      doc = edit(doc, id, { ...at(8000 + round, -3000), text: "moved" });
      const full = visibleTopics(doc, null);
      const kept = visible(doc, null);
      kept.forEach((node, i) => expect(node).toBe(full[i]));
      expect(answers(indexer(doc, kept))).toEqual(answers(buildCullIndex(doc, full)));
    }
  });
});

import { describe, expect, it } from "vitest";
import { changedIdsSince } from "../core/access";
import { buildDocument, deepFreeze } from "../core/fixtures";
import { layoutDocument, layoutFreshDocument } from "../core/layout";
import { withNodes } from "../core/operations/edit";
import type { MapDocument, MapNode } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { makeStep, restoreEntry, restoreWithInverse, sameDocumentJson, sameJson } from "./historyStep";

// A root with thirty children, so that a move of most of them takes the shared-offset coding.
const ids = Array.from({ length: 30 }, (_, i) => `c${i}`);
const base = deepFreeze(layoutDocument(buildDocument({ root: ids }), 0, null));

function moved(doc: MapDocument, shift: (id: string, p: MapNode["position"]) => MapNode["position"]): MapDocument {
  const nodes: Record<string, MapNode> = {};
  for (const [id, node] of Object.entries(doc.nodes)) nodes[id] = id === "root" ? node : { ...node, position: shift(id, node.position) };
  return deepFreeze({ ...doc, nodes });
}

function without(doc: MapDocument, id: string): MapDocument {
  const nodes = Object.fromEntries(Object.entries(doc.nodes).filter(([key]) => key !== id));
  nodes.root = { ...nodes.root, childIds: nodes.root.childIds.filter((c) => c !== id) };
  return deepFreeze({ ...doc, nodes });
}

const cases = [
  { name: "most topics shifted by one offset", recorded: moved(base, (_, p) => ({ dx: p.dx, dy: p.dy + 40.5 })) },
  { name: "two offsets, above and below", recorded: moved(base, (id, p) => ({ dx: p.dx, dy: p.dy + (Number(id.slice(1)) < 15 ? -20 : 20) })) },
  // 0.1 + 0.2 - 0.1 is not 0.2: such offsets cannot give the coordinates back, so they are kept as they are.
  { name: "offsets that do not round-trip", recorded: moved(base, (id, p) => ({ dx: p.dx + 0.1 * Number(id.slice(1)), dy: p.dy + 0.2 })) },
  { name: "a position with a member of its own", recorded: moved(base, (_, p) => ({ ...p, dy: p.dy + 1, z: 3 }) as MapNode["position"]) },
  { name: "a single topic moved", recorded: moved(base, (id, p) => (id === "c3" ? { dx: 1, dy: 2 } : p)) },
  { name: "topics the anchor lacks, at the end", recorded: deepFreeze(layoutDocument(buildDocument({ root: [...ids, "x", "y"] }), 0, null)) },
  { name: "topics in another order", recorded: deepFreeze({ ...base, nodes: Object.fromEntries(Object.entries(base.nodes).reverse()) }) },
  { name: "a topic deleted from the middle", recorded: without(base, "c7") },
  { name: "a topic renamed and the rest moved", recorded: moved({ ...base, nodes: { ...base.nodes, c2: { ...base.nodes.c2, text: "Renamed" } } }, (_, p) => ({ dx: p.dx + 3, dy: p.dy })) },
];

describe("a step restores the recorded document exactly", () => {
  it.each(cases)("$name", ({ recorded }) => {
    expect(writeNativeDocument(restoreEntry(makeStep(recorded, base), base))).toBe(writeNativeDocument(recorded));
    expect(writeNativeDocument(restoreEntry(makeStep(base, recorded), recorded))).toBe(writeNativeDocument(base));
  });

  // The views and the next edit's layout read what an undo replaced from the restored record's
  // change list instead of comparing every topic; only a change of the shared topics' order
  // leaves the record unknown.
  it.each(cases)("$name: the restored record says which topics it replaced, both ways", ({ name, recorded }) => {
    for (const [from, to] of [[base, recorded], [recorded, base]]) {
      const restored = restoreEntry(makeStep(to, from), from);
      const listed = changedIdsSince(from.nodes, restored.nodes);
      if (name === "topics in another order") {
        expect(listed).toBeNull();
        continue;
      }
      const differ = [...new Set([...Object.keys(from.nodes), ...Object.keys(restored.nodes)])].filter((id) => from.nodes[id] !== restored.nodes[id]);
      expect(new Set(listed)).toEqual(new Set(differ));
    }
  });

  it("codes a layout's shared shift in a byte per topic, and the redo entry of its undo likewise", () => {
    const grown = deepFreeze(buildDocument({ root: [...ids, "x"] }));
    const laid = layoutDocument({ ...grown, nodes: { ...base.nodes, root: grown.nodes.root, x: grown.nodes.x } }, 0, null);
    const step = makeStep(base, laid);
    expect([step.movedIds.length, step.shifts.length]).toEqual([0, 2]);
    const restored = restoreEntry(step, laid);
    expect(writeNativeDocument(restored)).toBe(writeNativeDocument(base));
    const back = makeStep(laid, restored);
    expect(back.movedIds.length).toBe(0);
    expect(writeNativeDocument(restoreEntry(back, restored))).toBe(writeNativeDocument(laid));
  });
});

describe("a derivation hint", () => {
  // The anchor renames c2 and moves every topic; the hint claims it replaced nothing.
  const anchor = cases.find((c) => c.name === "a topic renamed and the rest moved")!.recorded;
  const claimsNothing = (record: object) => ({ base: record, replaced: new Set<string>() });

  it("spares comparing the topics it names as kept, when it is about the recorded record", () => {
    const honest = { base: base.nodes, replaced: new Set(["c2"]) };
    expect(writeNativeDocument(restoreEntry(makeStep(base, anchor, honest), anchor))).toBe(writeNativeDocument(base));
    // Taken at its word, a hint that hides the rename loses it: proof that the hint is read.
    expect(restoreEntry(makeStep(base, anchor, claimsNothing(base.nodes)), anchor).nodes.c2.text).toBe("Renamed");
  });

  it("is ignored when it is about another record", () => {
    const step = makeStep(base, anchor, claimsNothing({ ...base.nodes }));
    expect(writeNativeDocument(restoreEntry(step, anchor))).toBe(writeNativeDocument(base));
  });
});

describe("the entry an undo or redo pushes inverts the step it applied", () => {
  it.each(cases)("$name", ({ recorded }) => {
    for (const [from, to] of [[base, recorded], [recorded, base]]) {
      const { document, inverse } = restoreWithInverse(makeStep(to, from), from);
      expect(writeNativeDocument(document)).toBe(writeNativeDocument(to));
      expect(writeNativeDocument(restoreEntry(inverse, document))).toBe(writeNativeDocument(from));
      // And once more, as redo after undo does.
      const again = restoreWithInverse(inverse, document);
      expect(writeNativeDocument(restoreEntry(again.inverse, again.document))).toBe(writeNativeDocument(to));
    }
  });

  it("keeps a shared shift coded in a byte per topic", () => {
    const shifted = cases[0].recorded;
    const { inverse } = restoreWithInverse(makeStep(shifted, base), base);
    expect(typeof inverse !== "string" && [inverse.movedIds.length, inverse.shifts.length]).toEqual([0, 2]);
  });
});

describe("a step made from the record's own change list", () => {
  // Built as edits build them: `withNodes` notes what it replaced, the layout what it moved. The
  // list is used when it names few of the map's topics, hence sixty of them.
  const base = deepFreeze(layoutDocument(buildDocument({ root: Array.from({ length: 60 }, (_, i) => `c${i}`) }), 0, null));
  const child = { ...base.nodes.c3, id: "n", text: "New", childIds: [], parentId: "c3" };
  const edits: Array<[string, MapDocument]> = [
    ["a child added and laid out", layoutFreshDocument(withNodes(base, [{ ...base.nodes.c3, childIds: ["n"] }, child]), 0, null)],
    ["a topic renamed and laid out", layoutFreshDocument(withNodes(base, [{ ...base.nodes.c2, text: "A much longer title than before" }]), 0, null)],
    ["a topic moved by hand", withNodes(base, [{ ...base.nodes.c5, position: { dx: 1, dy: 2 } }])],
  ];
  it.each(edits)("%s: is the step that comparing every topic finds", (_, edited) => {
    const unknown = { ...edited, nodes: { ...edited.nodes } }; // same topics, no change list
    const fromList = makeStep(base, edited);
    const compared = makeStep(base, unknown);
    for (const key of ["dropped", "changedIds", "movedIds"] as const) expect([...fromList[key]].sort()).toEqual([...compared[key]].sort());
    expect(fromList.order).toBeNull();
    expect(writeNativeDocument(restoreEntry(fromList, edited))).toBe(writeNativeDocument(base));
  });

  // The other way, as the redo entry of an undo that handed the older document back itself: the
  // edited record's list serves, and a topic the edit added comes back at the end of the order.
  it.each(edits)("%s: serves the step that gives the edited document back", (_, edited) => {
    const unknown = { ...base, nodes: { ...base.nodes } };
    const fromList = makeStep(edited, base);
    const compared = makeStep(edited, unknown);
    for (const key of ["dropped", "changedIds", "movedIds"] as const) expect([...fromList[key]].sort()).toEqual([...compared[key]].sort());
    expect(writeNativeDocument(restoreEntry(fromList, base))).toBe(writeNativeDocument(edited));
  });
});

describe("comparing documents through a record's change list", () => {
  const c3 = base.nodes.c3;
  const cases: Array<[string, MapDocument]> = [
    ["a topic moved", withNodes(base, [{ ...c3, position: { dx: 1, dy: 2 } }])],
    ["a topic copied unchanged", withNodes(base, [{ ...c3 }])],
    ["a topic given a member that writes nothing", withNodes(base, [{ ...c3, note: undefined } as MapNode])],
    ["a topic added", withNodes(base, [{ ...c3, id: "new" }])],
    ["another title, the same topics", { ...withNodes(base, [{ ...c3 }]), fileName: "Other" }],
  ];
  it.each(cases)("%s: answers what comparing the whole maps answers", (_, other) => {
    expect(sameDocumentJson(base, other)).toBe(sameJson(base, other));
    expect(sameDocumentJson(other, base)).toBe(sameJson(other, base));
  });
});

// The history against a model that knows nothing of how entries are stored: a plain stack of
// document texts, as a user would list the documents they can step back and forth through.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { sanitizeRelationships } from "../core/links";
import type { MapDocument } from "../core/model";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import * as ops from "../core/operations";
import { applyEdit } from "./editOps";
import { commitDocument, commitFromSnapshot, historyTexts, redo, trimHistory, undo } from "./history";
import { createDriver } from "./testDriver";

const text = writeNativeDocument;

type Action =
  | { op: "edit"; kind: number; pick: number }
  | { op: "press"; as: "text" | "document" | "empty" | "damaged" }
  | { op: "move"; pick: number; dx: number; dy: number }
  | { op: "release"; back: boolean }
  | { op: "undo" }
  | { op: "redo" }
  | { op: "save" }
  | { op: "trim"; depth: number };

const EDITS = 8;
// Small coordinates, so that moves often land where a topic already stood.
const coordinate = fc.integer({ min: 0, max: 2 }).map((n) => n * 100);
const action: fc.Arbitrary<Action> = fc.oneof(
  { weight: 4, arbitrary: fc.record({ op: fc.constant("edit" as const), kind: fc.nat(EDITS - 1), pick: fc.nat() }) },
  { weight: 3, arbitrary: fc.record({ op: fc.constant("press" as const), as: fc.constantFrom("text" as const, "document" as const, "empty" as const, "damaged" as const) }) },
  { weight: 4, arbitrary: fc.record({ op: fc.constant("move" as const), pick: fc.nat(), dx: coordinate, dy: coordinate }) },
  { weight: 3, arbitrary: fc.record({ op: fc.constant("release" as const), back: fc.boolean() }) },
  { weight: 3, arbitrary: fc.constant({ op: "undo" as const }) },
  { weight: 2, arbitrary: fc.constant({ op: "redo" as const }) },
  { weight: 1, arbitrary: fc.constant({ op: "save" as const }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant("trim" as const), depth: fc.nat(3) }) },
);

// A root with three children at distinct places and one grandchild, and a cross-link.
function startDocument(): MapDocument {
  const doc = buildDocument(
    { root: ["a", "b", "c"], a: ["g"] },
    { a: { position: { dx: 200, dy: 0 } }, b: { position: { dx: 200, dy: 100 } }, c: { position: { dx: 200, dy: 200 } }, g: { position: { dx: 400, dy: 0 } } },
  );
  return { ...doc, relationships: [{ id: "r1", fromId: "a", toId: "g", color: 1, label: null }] };
}

function movedTo(doc: MapDocument, positions: Record<string, { dx: number; dy: number }>): MapDocument {
  const nodes = { ...doc.nodes };
  for (const [id, position] of Object.entries(positions)) if (Object.hasOwn(nodes, id)) nodes[id] = { ...nodes[id], position: { ...position } };
  return { ...doc, nodes };
}

function parses(entry: string): boolean {
  try {
    readNativeDocument(entry);
    return true;
  } catch {
    return false;
  }
}

function run(actions: readonly Action[]): void {
  const d = createDriver(startDocument());
  const model = { doc: d.text(), undo: [] as string[], redo: [] as string[], saved: false };
  let drag: { snapshot: string | MapDocument; text: string; start: MapDocument } | null = null;

  const commit = (next: MapDocument) => {
    model.undo.push(model.doc);
    model.redo = [];
    model.doc = text(sanitizeRelationships(next));
    model.saved = false;
  };

  for (const a of actions) {
    const ids = Object.keys(d.doc.nodes);
    if (a.op === "edit") {
      const topic = ids[a.pick % ids.length];
      const view = { ...d.state, selection: [topic], primarySelection: topic };
      const edits: (() => ops.Edit | null)[] = [
        () => ops.addChild(view, d.deps),
        () => ops.addSibling(view, d.deps),
        () => ops.deleteNode(view, d.deps),
        () => ops.updateNode(view, topic, { text: `t${a.pick % 5}` }, d.deps),
        () => ops.toggleCollapse(view, topic, d.deps),
        () => ops.setEdgeStyle(view, a.pick % 3),
        () => ops.updateFile(view, { nodeSpacingV: 40 + (a.pick % 3) * 10 }, d.deps),
        () => ({ document: view.document }), // an unchanged commit still records an entry
      ];
      const edit = edits[a.kind]();
      if (edit?.document) commit(edit.document);
      d.state = applyEdit(view, edit);
    } else if (a.op === "press") {
      // A damaged text stands for a snapshot restored from a broken backup: undo stops at it.
      const given = { text: d.text(), document: d.doc, empty: "", damaged: "{not json" }[a.as];
      drag = { snapshot: given, text: typeof given === "string" ? given : d.text(), start: d.doc };
    } else if (a.op === "move") {
      // Positions go straight into the current document: nothing is recorded, saved stays.
      d.state = { ...d.state, document: movedTo(d.doc, { [ids[a.pick % ids.length]]: { dx: a.dx, dy: a.dy } }) };
      model.doc = d.text();
    } else if (a.op === "release") {
      if (drag === null) continue;
      if (a.back) d.state = { ...d.state, document: movedTo(d.doc, Object.fromEntries(Object.entries(drag.start.nodes).map(([k, n]) => [k, n.position]))) };
      const cleaned = text(sanitizeRelationships(d.doc));
      if (drag.text !== "" && drag.text !== cleaned) {
        model.undo.push(drag.text);
        model.redo = [];
        model.saved = false;
      }
      model.doc = cleaned;
      d.state = commitFromSnapshot(d.state, drag.snapshot, d.doc);
      drag = null;
    } else if (a.op === "undo") {
      if (model.undo.length > 0 && parses(model.undo[model.undo.length - 1])) {
        model.redo.push(model.doc);
        model.doc = model.undo.pop()!;
      }
      d.state = undo(d.state);
    } else if (a.op === "redo") {
      if (model.redo.length > 0 && parses(model.redo[model.redo.length - 1])) {
        model.undo.push(model.doc);
        model.doc = model.redo.pop()!;
      }
      d.state = redo(d.state);
    } else if (a.op === "save") {
      model.saved = true;
      d.state = { ...d.state, isSaved: true };
    } else {
      if (model.undo.length > a.depth) model.undo = model.undo.slice(model.undo.length - a.depth);
      d.state = trimHistory(d.state, a.depth);
    }
    expect({ doc: d.text(), undo: d.state.undoStack.length, redo: d.state.redoStack.length, saved: d.state.isSaved }).toEqual({
      doc: model.doc,
      undo: model.undo.length,
      redo: model.redo.length,
      saved: model.saved,
    });
  }
  // Every entry, not only the ones the sequence happened to step onto, is the model's text.
  expect(historyTexts(d.state)).toEqual({ undoStack: model.undo, redoStack: model.redo });
}

describe("the history against a stack of document texts", () => {
  it("agrees after every commit, drag, undo, redo, save and trim", () => {
    fc.assert(fc.property(fc.array(action, { maxLength: 30 }), run), { numRuns: 3000 });
    // Thousands of sequences take a few seconds, more on a busy machine.
  }, 120_000);

  it("agrees on hand-picked sequences", () => {
    // Two drags in a row; an edit in the middle of a drag; undo and redo in the middle of a drag.
    const sequences: Action[][] = [
      [{ op: "press", as: "text" }, { op: "move", pick: 4, dx: 100, dy: 100 }, { op: "release", back: false }, { op: "press", as: "document" }, { op: "move", pick: 4, dx: 200, dy: 200 }, { op: "release", back: false }, { op: "undo" }, { op: "undo" }],
      [{ op: "edit", kind: 0, pick: 1 }, { op: "press", as: "text" }, { op: "move", pick: 1, dx: 0, dy: 0 }, { op: "edit", kind: 3, pick: 2 }, { op: "move", pick: 2, dx: 100, dy: 0 }, { op: "release", back: false }, { op: "undo" }, { op: "undo" }, { op: "undo" }, { op: "redo" }],
      [{ op: "edit", kind: 0, pick: 1 }, { op: "edit", kind: 0, pick: 2 }, { op: "undo" }, { op: "press", as: "text" }, { op: "move", pick: 1, dx: 0, dy: 0 }, { op: "undo" }, { op: "redo" }, { op: "redo" }, { op: "release", back: true }, { op: "undo" }],
    ];
    for (const sequence of sequences) run(sequence);
  });
});

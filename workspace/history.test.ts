import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { createDocument, type MapDocument } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { createEditor } from "./editor";
import { commitDocument, commitFromSnapshot, hasUnsettledSteps, historyTexts, markSaved, redo, settleTopSteps, undo } from "./history";
import { createLiveState } from "./liveState";
import { standInPlatform } from "./platform";
import { loadTabState, showPlaceholderEditor } from "./tabs";
import { createDriver, deepFreeze, type Driver } from "./testDriver";

const text = writeNativeDocument;

// root with children a, b, c; a cross-link a→b.
function threeChildren(): MapDocument {
  const d = createDriver();
  d.select("root").addChild().select("root").addChild().select("root").addChild();
  const doc = d.doc;
  return deepFreeze({ ...doc, relationships: [{ id: "r1", fromId: "n_1", toId: "n_2", color: 4286340287, label: null }] });
}

describe("commitDocument", () => {
  it("records an entry also for an unchanged document; undo then changes nothing and fills redo", () => {
    const d = createDriver(threeChildren());
    const before = d.text();
    d.state = commitDocument(d.state, d.doc);
    expect(d.state.undoStack).toHaveLength(1);
    expect(d.state.isSaved).toBe(false);
    d.undo();
    expect(d.text()).toBe(before);
    expect(d.state.undoStack).toHaveLength(0);
    expect(d.state.redoStack).toHaveLength(1);
  });

  it("drops dangling and repeated cross-links from the committed document", () => {
    const doc = threeChildren();
    const rel = (id: string, fromId: string, toId: string) => ({ id, fromId, toId, color: 1, label: null });
    const next = { ...doc, relationships: [rel("x", "n_1", "n_2"), rel("y", "n_1", "n_2"), rel("z", "n_2", "n_1"), rel("w", "n_1", "gone")] };
    const state = commitDocument(createLiveState(doc), next);
    expect(state.document.relationships.map((r) => r.id)).toEqual(["x", "z"]);
  });

  it("empties redo on a new commit after undo", () => {
    const d = createDriver();
    d.select("root").addChild().addChild().undo();
    expect(d.state.redoStack).toHaveLength(1);
    d.select("root").addChild();
    expect(d.state.redoStack).toHaveLength(0);
  });
});

describe("undo and redo", () => {
  it("mark the tab saved exactly on the saved document, and leave a stale selection in place", () => {
    const d = createDriver();
    d.select("root").addChild();
    d.state = markSaved(d.state);
    d.undo();
    expect(d.state.isSaved).toBe(false);
    expect(d.state.primarySelection).toBe("n_1");
    expect(d.doc.nodes.n_1).toBeUndefined();
    // Tab on the vanished topic does nothing.
    const stateBefore = d.state;
    d.addChild();
    expect(d.state).toBe(stateBefore);
    d.redo();
    expect(d.state.isSaved).toBe(true);
    expect(d.doc.nodes.n_1).toBeDefined();
    // The next commit marks the tab unsaved; undo comes back to the saved document.
    d.select("root").addChild();
    expect(d.state.isSaved).toBe(false);
    d.undo();
    expect(d.state.isSaved).toBe(true);
    // A commit after undoing past the saved document puts it out of reach: redo stack gone.
    d.undo().select("root").addChild();
    expect(d.state.savedAt).toBeNull();
    d.undo();
    expect(d.state.isSaved).toBe(false);
  });

  it("do nothing on an empty stack", () => {
    const d = createDriver();
    const state = d.state;
    expect(undo(state)).toBe(state);
    expect(redo(state)).toBe(state);
  });

  it("restore no cleaned relationships and run no layout", () => {
    // A stored entry with a dangling cross-link and an untidy position comes back exactly.
    const doc = threeChildren();
    const untidy = { ...doc, relationships: [...doc.relationships, { id: "r9", fromId: "n_1", toId: "gone", color: 1, label: null }] };
    const entry = text({ ...untidy, nodes: { ...untidy.nodes, n_1: { ...untidy.nodes.n_1, position: { dx: 1, dy: 2 } } } });
    const state = undo({ ...createLiveState(doc), undoStack: [entry] });
    expect(text(state.document)).toBe(entry);
  });

  it("abandon a step whose entry does not parse, changing nothing", () => {
    const d = createDriver();
    d.select("root").addChild();
    for (const damaged of ["{not json", "[1, 2]", '{"version": 1}']) {
      const state = { ...d.state, undoStack: [...d.state.undoStack, damaged], redoStack: [damaged] };
      expect(undo(state)).toBe(state);
      expect(redo(state)).toBe(state);
    }
  });

  it("restore topics in their original order after deleting one from the middle", () => {
    const d = createDriver(threeChildren());
    const before = d.text();
    d.select("n_2").deleteNode();
    d.undo();
    expect(d.text()).toBe(before);
  });

  it("alternate undo, redo, undo without loss", () => {
    const d = createDriver();
    d.select("root").addChild().addSibling().updateNode("n_1", { text: "x\ny", note: "n" });
    const texts = [d.text()];
    for (let i = 0; i < 3; i++) {
      d.undo();
      texts.push(d.text());
      d.redo();
      expect(d.text()).toBe(texts[0]);
    }
    expect(new Set(texts.slice(1)).size).toBe(1);
  });

  it("hand back the very documents of the last step, and equal copies of older ones", () => {
    const d = createDriver(threeChildren());
    const first = d.doc;
    d.select("n_2").deleteNode();
    const second = d.doc;
    d.select("n_1").updateNode("n_1", { text: "Renamed" });
    const third = d.doc;
    // Undo right after an edit, and redo right after that undo, step between the two documents
    // themselves, as often as they alternate.
    for (let i = 0; i < 3; i++) {
      d.undo();
      expect(d.doc).toBe(second);
      d.redo();
      expect(d.doc).toBe(third);
    }
    d.undo().undo();
    expect(d.text()).toBe(text(first));
    d.redo().redo();
    expect(d.text()).toBe(text(third));
  });
});

describe("the newest steps worked out later", () => {
  it("waits until the editor has been quiet a moment, and restores the same documents either way", () => {
    const platform = standInPlatform();
    const editor = createEditor(platform);
    showPlaceholderEditor(editor, editor.store.getState().live.document);
    loadTabState(editor, { file: threeChildren(), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    const live = () => editor.store.getState().live;
    const before = text(live().document);
    editor.run("updateNode", "n_2", { text: "Renamed" });
    const added = text(live().document);
    expect(hasUnsettledSteps(live())).toBe(true);
    platform.flushFrames();
    platform.advance(150);
    // Any change puts the work off again.
    editor.run("pan", 5, 5);
    platform.advance(150);
    expect(hasUnsettledSteps(live())).toBe(true);
    platform.advance(100);
    expect(hasUnsettledSteps(live())).toBe(false);
    editor.run("undo");
    expect(text(live().document)).toBe(before);
    // The redo step an undo pushes waits in the same way.
    expect(hasUnsettledSteps(live())).toBe(true);
    platform.advance(250);
    expect(hasUnsettledSteps(live())).toBe(false);
    editor.run("redo");
    expect(text(live().document)).toBe(added);
  });

  it("are worked out when a newer entry covers them, and then hold no documents", () => {
    const d = createDriver(threeChildren());
    d.select("n_1").addChild();
    expect(hasUnsettledSteps(d.state)).toBe(true);
    d.select("n_2").addChild();
    const covered = d.state.undoStack[0] as unknown as { settled: boolean; source: unknown };
    expect([covered.settled, covered.source]).toEqual([true, null]);
  });
});

describe("commitFromSnapshot", () => {
  it.each([
    { name: "a drag that ends where it began", moves: [{ n_1: { dx: 900, dy: 900 } }, "back"] },
    { name: "a press without moves", moves: [] },
  ] as const)("$name records nothing and keeps the saved flag", ({ moves }) => {
    for (const snapshotAs of ["text", "document"] as const) {
      const d = createDriver(threeChildren());
      d.state = markSaved(d.state);
      const start = d.node("n_1").position;
      const resolved = moves.map((m) => (m === "back" ? { n_1: start } : m));
      d.drag(resolved, snapshotAs);
      expect(d.state.undoStack).toHaveLength(0);
      expect(d.state.isSaved).toBe(true);
    }
  });

  it("records a changing drag as one step back to the document before it", () => {
    for (const snapshotAs of ["text", "document"] as const) {
      const d = createDriver(threeChildren());
      const before = d.text();
      d.drag([{ n_1: { dx: 10, dy: 10 } }, { n_1: { dx: 20, dy: 30 }, n_2: { dx: 5, dy: 5 } }], snapshotAs);
      expect(d.state.undoStack).toHaveLength(1);
      expect(d.state.isSaved).toBe(false);
      expect(d.node("n_1").position).toEqual({ dx: 20, dy: 30 });
      d.undo();
      expect(d.text()).toBe(before);
    }
  });

  it.each([
    { name: "two drags in a row", first: (d: Driver) => d.drag([{ g: { dx: 500, dy: 50 } }]), g: { dx: 500, dy: 50 } },
    // The edit lays the map out, so the entry below the drag holds g's move as well.
    { name: "an edit, then a drag", first: (d: Driver) => d.updateNode("h", { text: "Plan" }), g: { dx: 350, dy: 259.5 } },
  ])("undoes $name back through the documents the user had", ({ first, g }) => {
    for (const snapshotAs of ["text", "document"] as const) {
      const d = createDriver(buildDocument({ root: ["g", "h"] }, { g: { position: { dx: 400, dy: 40 } } }));
      const seen = [d.text()];
      first(d);
      seen.push(d.text());
      d.drag([{ g: { dx: 550, dy: 55 } }, { g: { dx: 600, dy: 60 } }], snapshotAs);
      expect(historyTexts(d.state).undoStack).toEqual(seen);
      expect([d.undo().text(), d.node("g").position]).toEqual([seen[1], g]);
      expect([d.undo().text(), d.node("g").position]).toEqual([seen[0], { dx: 400, dy: 40 }]);
    }
  });

  it("with an empty snapshot records nothing but takes the document", () => {
    const d = createDriver(threeChildren());
    const moved = { ...d.doc, edgeStyle: 2 };
    const state = commitFromSnapshot(d.state, "", moved);
    expect(state.undoStack).toHaveLength(0);
    expect(state.document.edgeStyle).toBe(2);
  });
});

describe("history across drag moves", () => {
  it("undo in the middle of a drag restores the document before the last commit", () => {
    const d = createDriver();
    d.select("root").addChild();
    const beforeEdit = d.state.undoStack.length === 1 ? historyTexts(d.state).undoStack[0] : "";
    const afterEdit = d.text();
    d.moveWithoutCommit({ n_1: { dx: 1, dy: 1 }, root: { dx: 5, dy: 5 } });
    const dragged = d.text();
    d.undo();
    expect(d.text()).toBe(beforeEdit);
    d.redo();
    expect(d.text()).toBe(dragged);
    d.undo();
    expect(d.text()).toBe(beforeEdit);
    expect(afterEdit).not.toBe(dragged);
  });

  it("a commit after uncommitted moves keeps every older entry restorable", () => {
    const d = createDriver();
    d.select("root").addChild();
    const texts = [...historyTexts(d.state).undoStack, d.text()];
    d.moveWithoutCommit({ n_1: { dx: 1, dy: 1 } });
    texts.push(d.text());
    d.setEdgeStyle(1);
    expect(historyTexts(d.state).undoStack).toEqual([texts[0], texts[2]]);
    d.undo().undo();
    expect(d.text()).toBe(texts[0]);
  });
});

describe("historyTexts", () => {
  it("writes every entry as the native text of the document it restores", () => {
    const d = createDriver();
    const seen = [d.text()];
    d.select("root").addChild();
    seen.push(d.text());
    d.addSibling();
    seen.push(d.text());
    d.select("n_1").deleteNode();
    d.undo();
    expect(historyTexts(d.state)).toEqual({ undoStack: seen.slice(0, 2), redoStack: [d.historyTexts().redoStack[0]] });
    const redone = d.redo().text();
    expect(historyTexts(d.state).undoStack).toEqual(seen);
    expect(redone).not.toBe(seen[2]);
  });

  it("texts restored from a backup serve as entries", () => {
    const d = createDriver();
    d.select("root").addChild().addChild();
    const texts = historyTexts(d.state);
    const current = d.text();
    const restored = createDriver(JSON.parse(current));
    restored.state = { ...restored.state, undoStack: texts.undoStack };
    restored.undo();
    expect(restored.text()).toBe(texts.undoStack[1]);
    restored.redo();
    expect(restored.text()).toBe(current);
    restored.undo().undo();
    expect(restored.text()).toBe(texts.undoStack[0]);
  });
});

describe("a random edit sequence", () => {
  type Step = { op: "child" | "sibling" | "delete" | "text" | "move" | "collapse" | "spacing" | "copyPaste" | "undo" | "redo" | "unchanged" | "idle"; pick: number };
  const step = fc.record({
    op: fc.constantFrom("child", "sibling", "delete", "text", "move", "collapse", "spacing", "copyPaste", "undo", "redo", "unchanged", "idle"),
    pick: fc.nat(),
  }) as fc.Arbitrary<Step>;

  it("undoes back through every committed document and redoes forward again", () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 25 }), (steps) => {
        const d = createDriver();
        for (const { op, pick } of steps) {
          const ids = Object.keys(d.doc.nodes);
          const id = ids[pick % ids.length];
          d.select(id);
          if (op === "child") d.addChild();
          else if (op === "sibling") d.addSibling();
          else if (op === "delete") d.deleteNode();
          else if (op === "text") d.updateNode(id, { text: `t${pick}` });
          else if (op === "move") d.drag([{ [id]: { dx: pick, dy: -pick } }]);
          else if (op === "collapse") d.toggleCollapse(id);
          else if (op === "spacing") d.updateFile({ nodeSpacingV: 30 + (pick % 100) });
          else if (op === "copyPaste") d.copy().select(ids[(pick >> 3) % ids.length]).paste();
          else if (op === "undo") d.undo();
          else if (op === "redo") d.redo();
          else if (op === "idle") settleTopSteps(d.state);
          else d.state = commitDocument(d.state, d.doc);
        }
        const { undoStack, redoStack } = historyTexts(d.state);
        const current = d.text();
        for (let i = undoStack.length - 1; i >= 0; i--) expect(d.undo().text()).toBe(undoStack[i]);
        for (let i = 0; i < undoStack.length; i++) d.redo();
        expect(d.text()).toBe(current);
        for (let i = redoStack.length - 1; i >= 0; i--) expect(d.redo().text()).toBe(redoStack[i]);
      }),
      { numRuns: 60 },
    );
  });
});

import { describe, expect, it } from "vitest";
import { createDocument } from "../core/model";
import { testMap } from "../geometry/testMaps";
import { createEditor } from "./editor";
import { standInPlatform } from "./platform";
import type { EditorStore } from "./store";
import { loadTabState, showPlaceholderEditor } from "./tabs";

function setup(area: { left: number; top: number; width: number; height: number } | null = { left: 0, top: 0, width: 1000, height: 600 }) {
  const platform = standInPlatform({ area });
  const editor = createEditor(platform, { placeholder: testMap({ A: ["B", "C"], C: ["D"] }) });
  return { editor, store: editor.store, flush: platform.flushFrames };
}

const withDoc = (store: EditorStore, change: (doc: ReturnType<typeof testMap>) => ReturnType<typeof testMap>) =>
  store.update((s) => ({ ...s, live: { ...s.live, document: change(s.live.document) } }));

describe("editor store", () => {
  it("shares derived data until its inputs change", () => {
    const { store } = setup();
    const topics = store.visibleTopics();
    const table = store.sizeTable();
    store.update((s) => ({ ...s, spaceHeld: true }));
    expect(store.visibleTopics()).toBe(topics);
    expect(store.sizeTable()).toBe(table);
    expect(store.outlineRows()).toBe(store.outlineRows());

    withDoc(store, (doc) => ({ ...doc, nodes: { ...doc.nodes, B: { ...doc.nodes.B, text: "changed" } } }));
    expect(store.visibleTopics()).not.toBe(topics);
    expect(store.sizeTable().get("B")).not.toEqual(table.get("B"));
    expect(store.sizeTable().get("C")).toBe(table.get("C"));
  });

  it("ends focus mode when the focused topic leaves the document, and keeps it otherwise", () => {
    const { editor, store } = setup();
    store.update((s) => ({ ...s, live: { ...s.live, primarySelection: "D", selection: ["D"] } }));
    editor.run("toggleFocus");
    expect(store.getState().focusId).toBe("D");
    expect(store.visibleTopics().map((n) => n.id)).toEqual(["A", "C", "D"]);
    withDoc(store, (doc) => ({ ...doc, lineWidth: 4 }));
    expect(store.getState().focusId).toBe("D");
    withDoc(store, (doc) => {
      const { D: _, ...nodes } = doc.nodes;
      return { ...doc, nodes: { ...nodes, C: { ...nodes.C, childIds: [] } } };
    });
    expect(store.getState().focusId).toBe(null);
  });

  it("loads a tab: root selected, focus and gestures cleared, zoom 1, root centred on the next frame", () => {
    const { editor, store, flush } = setup();
    store.update((s) => ({
      ...s,
      focusId: "C",
      view: { offset: { x: 5, y: 5 }, zoom: 1.7 },
      gesture: { ...s.gesture, dropTargetId: "B" },
    }));
    showPlaceholderEditor(editor, createDocument());
    const s = store.getState();
    expect(s.workspace.screen).toBe("editor");
    expect([s.live.primarySelection, s.live.selection, s.focusId, s.gesture.dropTargetId]).toEqual(["root", ["root"], null, null]);
    expect(s.view).toEqual({ offset: { x: 5, y: 5 }, zoom: 1 });
    flush();
    expect(store.getState().view).toEqual({ offset: { x: 350, y: 0 }, zoom: 1 });
  });

  it("centres after a layout at the current zoom, and on (0, 0) without a canvas area", () => {
    const { editor, store, flush } = setup();
    loadTabState(editor, { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    flush();
    expect(editor.run("wheel", { deltaX: 0, deltaY: -500, ctrlKey: true, metaKey: false })).toBe(true);
    store.update((s) => ({ ...s, live: { ...s.live, recentreRequest: s.live.recentreRequest + 1 } }));
    expect(store.getState().view.offset).toEqual({ x: 350, y: 0 });
    flush();
    expect(store.getState().view).toEqual({ offset: { x: 250 - 150, y: 150 - 300 }, zoom: 2 });

    const none = setup(null);
    loadTabState(none.editor, { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    none.flush();
    expect(none.store.getState().view).toEqual({ offset: { x: 0, y: 0 }, zoom: 1 });
  });
});

import { describe, expect, it } from "vitest";
import { createDocument } from "../core/model";
import { testMap } from "../canvas/testMaps";
import { defaultSettings } from "./settings";
import { createEditorStore, initialEditorState, type EditorStore } from "./store";
import {
  loadTabState, showPlaceholderEditor, toggleFocusMode, wheelOnCanvas,
} from "./editorActions";

function setup(area = { left: 0, top: 0, width: 1000, height: 600 }) {
  const frames: Array<() => void> = [];
  const store = createEditorStore(initialEditorState(defaultSettings(), testMap({ A: ["B", "C"], C: ["D"] })), {
    nextFrame: (cb) => frames.push(cb),
    canvasArea: () => area,
    measurer: null,
  });
  const flush = () => frames.splice(0).forEach((cb) => cb());
  return { store, flush };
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
    const { store } = setup();
    store.update((s) => ({ ...s, live: { ...s.live, primarySelection: "D", selection: ["D"] } }));
    toggleFocusMode(store);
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
    const { store, flush } = setup();
    store.update((s) => ({
      ...s,
      focusId: "C",
      view: { offset: { x: 5, y: 5 }, zoom: 1.7 },
      gesture: { ...s.gesture, dropTargetId: "B" },
    }));
    showPlaceholderEditor(store, createDocument());
    const s = store.getState();
    expect(s.workspace.screen).toBe("editor");
    expect([s.live.primarySelection, s.live.selection, s.focusId, s.gesture.dropTargetId]).toEqual(["root", ["root"], null, null]);
    expect(s.view).toEqual({ offset: { x: 5, y: 5 }, zoom: 1 });
    flush();
    expect(store.getState().view).toEqual({ offset: { x: 350, y: 0 }, zoom: 1 });
  });

  it("centres after a layout at the current zoom, and on (0, 0) without a canvas area", () => {
    const { store, flush } = setup();
    loadTabState(store, { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    flush();
    wheelOnCanvas(store, { deltaX: 0, deltaY: -500, ctrlKey: true, metaKey: false });
    store.update((s) => ({ ...s, live: { ...s.live, recentreRequest: s.live.recentreRequest + 1 } }));
    expect(store.getState().view.offset).toEqual({ x: 350, y: 0 });
    flush();
    expect(store.getState().view).toEqual({ offset: { x: 250 - 150, y: 150 - 300 }, zoom: 2 });

    const none = createEditorStore(store.getState(), { nextFrame: (cb) => cb(), canvasArea: () => null, measurer: null });
    loadTabState(none, { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    expect(none.getState().view).toEqual({ offset: { x: 0, y: 0 }, zoom: 1 });
  });
});

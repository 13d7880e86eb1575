// Runs the editing operations, the clipboard and the history against a live state without any
// rendering, the way the keyboard and the ribbon would. Every document it sees is deep-frozen, so
// an operation that changes a document in place throws.
//
//   const d = createDriver();
//   d.select("root").addChild().addChild();     // a chain root → n_1 → n_2, n_2 selected
//   d.undo();                                    // n_2 gone, still the primary selection
import type { SubtreeClipboard } from "../core/clipboard";
import { EMPTY_CLIPBOARD } from "../core/clipboard";
import { createDocument, type MapDocument, type MapNode } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import type { Direction, EditDeps, FilePatch, NodePatch, PictureData } from "../core/operations";
import * as edit from "./editOps";
import { commitFromSnapshot, historyTexts, redo, undo } from "./history";
import { createLiveState, type LiveState } from "./liveState";

/** English and Japanese `newTopic` texts; any other key answers the key. */
export function standInTranslate(locale: string, key: string): string {
  if (key === "newTopic") return locale.startsWith("ja") ? "新しいトピック" : "New Topic";
  return key;
}

/** Deterministic ids "n_1", "n_2", … that skip ids the document or the batch already uses. */
export function counterIds(): (doc: MapDocument, issued: Set<string>) => string {
  let n = 0;
  return (doc, issued) => {
    let id: string;
    do id = `n_${++n}`;
    while (Object.hasOwn(doc.nodes, id) || issued.has(id) || doc.relationships.some((r) => r.id === id));
    issued.add(id);
    return id;
  };
}

export interface DriverOptions {
  locale?: string;
  /** Shared clipboard holder, so two drivers act as two tabs of one workspace. */
  clipboard?: { current: SubtreeClipboard };
  clipboardWrites?: string[];
  layout?: EditDeps["layout"];
}

export type Driver = ReturnType<typeof createDriver>;

export function createDriver(document: MapDocument = createDocument(), options: DriverOptions = {}) {
  const deps: EditDeps = { translate: standInTranslate, locale: options.locale ?? "en", newId: counterIds(), layout: options.layout };
  const clipboard = options.clipboard ?? { current: EMPTY_CLIPBOARD };
  const writes = options.clipboardWrites ?? [];
  const platform: edit.PlatformDeps = { writeClipboardText: (text) => void writes.push(text) };
  let state: LiveState = createLiveState(deepFreeze(document));

  const set = (next: LiveState): void => {
    deepFreeze(next.document);
    state = next;
  };
  const driver = {
    deps,
    clipboard,
    get state(): LiveState {
      return state;
    },
    set state(next: LiveState) {
      set(next);
    },
    get doc(): MapDocument {
      return state.document;
    },
    node(id: string): MapNode {
      return state.document.nodes[id];
    },
    /** The native text of the current document. */
    text(): string {
      return writeNativeDocument(state.document);
    },
    /** Selects the ids in order; the first is primary unless `primary` says otherwise. */
    select(ids: string | readonly string[], primary?: string | null) {
      const list = typeof ids === "string" ? [ids] : [...ids];
      set({ ...state, selection: list, primarySelection: primary === undefined ? (list[0] ?? null) : primary });
      return driver;
    },
    addChild: () => run(edit.addChild(state, deps)),
    addSibling: () => run(edit.addSibling(state, deps)),
    deleteNode: () => run(edit.deleteNode(state, deps)),
    updateNode: (id: string, patch: NodePatch) => run(edit.updateNode(state, id, patch, deps)),
    updateAllNodes: (patch: NodePatch) => run(edit.updateAllNodes(state, patch, deps)),
    updateFile: (patch: FilePatch) => run(edit.updateFile(state, patch, deps)),
    commitEditedText: (id: string, text: string) => run(edit.commitEditedText(state, id, text, deps)),
    beginEditing: (id: string) => run(edit.beginEditing(state, id)),
    toggleCollapse: (id: string) => run(edit.toggleCollapse(state, id, deps)),
    collapseAll: () => run(edit.collapseAll(state)),
    expandAll: () => run(edit.expandAll(state)),
    navigate: (direction: Direction) => run(edit.navigate(state, direction)),
    addRelationship: () => run(edit.addRelationship(state, deps)),
    removeRelationshipsForSelection: () => run(edit.removeRelationshipsForSelection(state)),
    applyLayout: (layoutId: number) => run(edit.applyLayout(state, layoutId, deps)),
    setEdgeStyle: (edgeStyle: number) => run(edit.setEdgeStyle(state, edgeStyle)),
    beginAddImage: () => run(edit.beginAddImage(state)),
    attachPicture: (picture: PictureData) => run(edit.attachPicture(state, picture, deps)),
    copy() {
      const copied = edit.copy(state, platform);
      if (copied) clipboard.current = copied;
      return driver;
    },
    cut() {
      const result = edit.cut(state, deps, platform);
      if (result) {
        clipboard.current = result.clipboard;
        set(result.state);
      }
      return driver;
    },
    paste: () => run(edit.paste(state, clipboard.current, deps)),
    undo: () => run(undo(state)),
    redo: () => run(redo(state)),
    /**
     * A drag as the canvas runs it: the snapshot at the press, positions written straight into
     * the current document on each move, one `commitFromSnapshot` at the release.
     */
    drag(moves: ReadonlyArray<Record<string, { dx: number; dy: number }>>, snapshotAs: "text" | "document" = "text") {
      const snapshot = snapshotAs === "text" ? writeNativeDocument(state.document) : state.document;
      for (const move of moves) set({ ...state, document: movedTo(state.document, move) });
      return run(commitFromSnapshot(state, snapshot, state.document));
    },
    /** Positions written into the current document as a running drag does, without a commit. */
    moveWithoutCommit(move: Record<string, { dx: number; dy: number }>) {
      set({ ...state, document: movedTo(state.document, move) });
      return driver;
    },
    historyTexts: () => historyTexts(state),
  };
  function run(next: LiveState) {
    set(next);
    return driver;
  }
  return driver;
}

function movedTo(doc: MapDocument, move: Record<string, { dx: number; dy: number }>): MapDocument {
  const nodes = { ...doc.nodes };
  for (const [id, position] of Object.entries(move)) nodes[id] = { ...nodes[id], position: { ...position } };
  return { ...doc, nodes };
}

/** Freezes a value and everything it holds; already frozen parts are skipped. */
export function deepFreeze<T>(value: T): T {
  if (typeof value !== "object" || value === null || Object.isFrozen(value)) return value;
  Object.freeze(value);
  for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  return value;
}

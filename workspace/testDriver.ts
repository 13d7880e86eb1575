// Drives an editor made by `createEditor` over a stand-in platform, the way the keyboard and the
// ribbon would: every action runs a command of the command table, and nothing is rendered. Every
// document it sees is deep-frozen, so an operation that changes a document in place throws.
//
//   const d = createDriver();
//   d.select("root").addChild().addChild();     // a chain root → n_1 → n_2, n_2 selected
//   d.undo();                                    // n_2 gone, still the primary selection
import type { SubtreeClipboard } from "../core/clipboard";
import { changedIdsSince } from "../core/access";
import { createDocument, type MapDocument, type MapNode } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import type { Direction, EditDeps, FilePatch, NodePatch, PictureData } from "../core/operations";
import type { CommandArgs, CommandId } from "./commands";
import { createEditor, type Editor } from "./editor";
import * as edit from "./editOps";
import { commitFromSnapshot, historyTexts } from "./history";
import type { LiveState } from "./liveState";
import { standInPlatform, type StandInPlatform } from "./platform";
import { showPlaceholderEditor } from "./tabs";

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
  const platform: StandInPlatform = standInPlatform({
    records: { nodeloom_settings: JSON.stringify({ locale: options.locale ?? "en" }) },
  });
  if (options.clipboardWrites) {
    const writes = options.clipboardWrites;
    platform.writeClipboardText = (text) => void writes.push(text);
  }
  const editor: Editor = createEditor(platform, {
    newId: counterIds(),
    layout: options.layout,
    placeholder: deepFreeze(document),
  });
  let shown = editor.store.getState().live.document;
  editor.store.subscribe(() => {
    const doc = editor.store.getState().live.document;
    deepFreeze(doc);
    checkRecordChange(shown, doc);
    shown = doc;
  });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  platform.flushFrames();
  const deps: EditDeps = editor.deps();
  const shared = options.clipboard;
  const clipboard = shared ?? {
    get current() {
      return editor.clipboard;
    },
    set current(value: SubtreeClipboard) {
      editor.clipboard = value;
    },
  };

  const set = (next: LiveState): void => {
    deepFreeze(next.document);
    editor.store.update((s) => ({ ...s, live: next }));
  };
  const state = () => editor.store.getState().live;
  function run<K extends CommandId>(id: K, ...args: CommandArgs<K>) {
    if (shared) editor.clipboard = shared.current;
    editor.run(id, ...args);
    if (shared) shared.current = editor.clipboard;
    return driver;
  }
  const driver = {
    editor,
    platform,
    deps,
    clipboard,
    get state(): LiveState {
      return state();
    },
    set state(next: LiveState) {
      set(next);
    },
    get doc(): MapDocument {
      return state().document;
    },
    node(id: string): MapNode {
      return state().document.nodes[id];
    },
    /** The native text of the current document. */
    text(): string {
      return writeNativeDocument(state().document);
    },
    /** Selects the ids in order; the first is primary unless `primary` says otherwise. */
    select: (ids: string | readonly string[], primary?: string | null) =>
      run("select", typeof ids === "string" ? [ids] : [...ids], primary),
    addChild: () => run("addChild"),
    addSibling: () => run("addSibling"),
    deleteNode: () => run("deleteNode"),
    updateNode: (id: string, patch: NodePatch) => run("updateNode", id, patch),
    updateAllNodes: (patch: NodePatch) => run("updateAllNodes", patch),
    updateFile: (patch: FilePatch) => run("updateFile", patch),
    commitEditedText: (id: string, text: string) => run("commitEditedText", id, text),
    beginEditing: (id: string) => run("beginEditing", id),
    toggleCollapse: (id: string) => run("toggleCollapse", id),
    collapseAll: () => run("collapseAll"),
    expandAll: () => run("expandAll"),
    navigate: (direction: Direction) => run("navigate", direction),
    addRelationship: () => run("addRelationship"),
    removeRelationshipsForSelection: () => run("removeRelationships"),
    applyLayout: (layoutId: number) => run("applyLayout", layoutId),
    setEdgeStyle: (edgeStyle: number) => run("setEdgeStyle", edgeStyle),
    beginAddImage() {
      set(edit.beginAddImage(state()));
      return driver;
    },
    attachPicture(picture: PictureData) {
      set(edit.attachPicture(state(), picture, editor.deps()));
      return driver;
    },
    copy: () => run("copy"),
    cut: () => run("cut"),
    paste: () => run("paste"),
    undo: () => run("undo"),
    redo: () => run("redo"),
    /**
     * A drag as the canvas runs it: the snapshot at the press, positions written straight into
     * the current document on each move, one commit at the release. `snapshotAs` "text" hands the
     * history the press-time document as its native text, as a backup-restored gesture would.
     */
    drag(moves: ReadonlyArray<Record<string, { dx: number; dy: number }>>, snapshotAs: "text" | "document" = "document") {
      const ids = [...new Set(moves.flatMap((move) => Object.keys(move)))];
      if (snapshotAs === "text") {
        // The text form goes straight to the history, as the canvas never does.
        const snapshot = writeNativeDocument(state().document);
        for (const move of moves) set({ ...state(), document: movedTo(state().document, move) });
        set(commitFromSnapshotText(state(), snapshot));
        return driver;
      }
      run("dragStart", ids);
      for (const move of moves) run("dragMove", move);
      return run("dragEnd");
    },
    /** Positions written into the current document as a running drag does, without a commit. */
    moveWithoutCommit(move: Record<string, { dx: number; dy: number }>) {
      set({ ...state(), document: movedTo(state().document, move) });
      return driver;
    },
    historyTexts: () => historyTexts(state()),
  };
  return driver;
}
function commitFromSnapshotText(live: LiveState, snapshot: string): LiveState {
  return commitFromSnapshot(live, snapshot, live.document);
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

/**
 * Throws when `next.nodes` claims to have been made from `prev.nodes` with changes to some ids
 * only, yet holds another member somewhere else: the views would then miss a changed topic.
 */
export function checkRecordChange(prev: MapDocument, next: MapDocument): void {
  const ids = changedIdsSince(prev.nodes, next.nodes);
  if (ids === null) return;
  const listed = new Set(ids);
  for (const id of new Set([...Object.keys(prev.nodes), ...Object.keys(next.nodes)])) {
    if (listed.has(id)) continue;
    const same = Object.hasOwn(prev.nodes, id) && Object.hasOwn(next.nodes, id) && prev.nodes[id] === next.nodes[id];
    if (!same) throw new Error(`topic ${id} changed but its record's change list leaves it out`);
  }
}

// The one store of the editor, held outside React. It keeps the workspace (screen, tabs, parked tab
// states), the active tab's live editing state, the settings, the view and the gesture state, and
// answers the derived data (visible topics, size table, outline rows) memoised on their inputs, so
// every consumer of one change shares one computation.
//
//   const store = createEditorStore(initialEditorState(settings, doc), platform);
//   store.update((s) => ({ ...s, focusId: null }));   // synchronous; listeners run at once
//   store.visibleTopics();                              // recomputed only when doc or focus changed
//
// The store belongs to one editor (`createEditor`, editor.ts); components read it through
// `useEditor(selector)` and `useDerived(read)` (canvas/useEditor.ts) and change it only through
// the editor's commands.

import type { MapDocument, MapNode, NodePosition } from "../core/model";
import { createLookMemo } from "../core/lookMemo";
import { measureNode, type NodeSize, type TextMeasurer } from "../core/metrics";
import { centreAfterLayout, initialView, type CanvasArea, type ViewTransform } from "../geometry/view";
import { validFocus } from "../geometry/focus";
import { createOutlineRows, createVisibleTopics, type OutlineRows } from "../geometry/visibility";
import { createChangedTopics } from "../geometry/topicChanges";
import { createCullIndexer, type CrossLinkItem, type CullIndex } from "../geometry/cullIndex";
import { nextDrawnWindow, type EdgeItem, type Rect } from "../geometry/culling";
import type { AppSettings } from "./settings";
import { findHits } from "./search";
import type { ShortcutActionId, ShortcutBinding } from "./shortcuts";
import { createLiveState, type LiveState } from "./liveState";
import { retitled } from "./tabTitle";
import type { HistoryEntry } from "./historyStep";
import { initialShell, type ShellState } from "./shell";
import type { Notice } from "./notices";

export type { LiveState };

export interface TabRecord {
  id: string;
  title: string;
}

/** A parked tab: its document, file path, saved flag and history. */
export interface TabState {
  file: MapDocument;
  filePath: string | null;
  isSaved: boolean;
  /**
   * The undo depth of the document last saved, or null when it is out of reach; absent in
   * records that carry no history position (the session's), which then count the current
   * depth as saved when `isSaved` is true.
   */
  savedAt?: number | null;
  undoStack: readonly HistoryEntry[];
  redoStack: readonly HistoryEntry[];
}

export interface WorkspaceState {
  screen: "home" | "editor";
  tabs: TabRecord[];
  activeTabId: string | null;
  tabStates: Record<string, TabState>;
  /** How many backup snapshots the active tab has (0 without one). */
  backupCount: number;
}

export interface DragGuide {
  fromId: string;
  toId: string;
}

export interface Marquee {
  start: { x: number; y: number };
  end: { x: number; y: number };
}

/** What a pointer gesture is doing: nothing, dragging topics, panning the view, or a marquee. */
export type GestureKind = "none" | "drag" | "pan" | "marquee";

/** The pointer gesture under way and what it shows; all empty between gestures. */
export interface GestureState {
  kind: GestureKind;
  /**
   * The document when a drag began. A drag writes positions straight into the current document;
   * cancelling the drag puts this document back, and its release commits against it.
   */
  dragSnapshot: MapDocument | null;
  /** The topics picked up by the press, drawn with the dragged look. */
  draggedIds: ReadonlySet<string> | null;
  /** The top-level topics of the dragged set, in its order. */
  topLevelIds: readonly string[];
  /** Press-time positions of every topic that moves with the drag. */
  origins: ReadonlyMap<string, NodePosition> | null;
  /** The pointer at the press and at the last move, in window pixels. */
  start: { x: number; y: number } | null;
  last: { x: number; y: number } | null;
  /** The pointer went further than the move threshold at some point. */
  moved: boolean;
  dropTargetId: string | null;
  dragGuide: DragGuide | null;
  /** A topic whose editing starts at the release if the pointer did not move. */
  pendingEdit: string | null;
  marquee: Marquee | null;
}

export interface EditorState {
  workspace: WorkspaceState;
  live: LiveState;
  settings: AppSettings;
  view: ViewTransform;
  /** The topic focus mode shows, or null. */
  focusId: string | null;
  /** True while Space is held; pointer drags then pan. */
  spaceHeld: boolean;
  gesture: GestureState;
  /** The canvas area's size in window pixels; zero while no canvas is shown. */
  canvasSize: { width: number; height: number };
  typing: TypingState;
  /** Find and replace: the query, the replacement and the current hit (the hits are derived). */
  search: { query: string; replacement: string; current: number };
  /** The outline sidebar at the left of the canvas is open. */
  sidebarOpen: boolean;
  /** The topic popover: its top-left corner in window pixels and its topic, or null. */
  popover: { x: number; y: number; id: string } | null;
  /** The modal dialog that is open, or null; while one is open, keys belong to it. */
  dialog: string | null;
  /** Messages shown to the user until dismissed, oldest first (notices.ts). */
  notices: readonly Notice[];
  shortcutCapture: ShortcutCapture;
  /** The ribbon's and the format panel's own state (shell.ts). */
  shell: ShellState;
}

/**
 * What the two text boxes over the map hold right now, so that anything replacing the document
 * can store it first. The title on the map changes only when the text is stored.
 */
export interface TypingState {
  /** The capture box's text: typing over the primary selected topic before any edit box opens. */
  capture: string;
  /** A composition is running in the capture box. */
  composing: boolean;
  /** The edit box's text while a topic is edited in place, else null. */
  edit: string | null;
}

export const noTyping: TypingState = { capture: "", composing: false, edit: null };

/** The settings dialog waiting for a new key combination for one action. */
export interface ShortcutCapture {
  /** The action whose binding is being captured, or null. */
  action: ShortcutActionId | null;
  /** The text under the shortcut list: "Press a new shortcut" while waiting, or the conflict notice. */
  hint: "shortcutPressNew" | "shortcutConflict" | null;
  /** A lone modifier pressed during capture, bound if it is released without another key. */
  modifier: ShortcutBinding | null;
}

/**
 * What the store needs from the platform: the next display frame, the canvas area (null while no
 * canvas is shown) and the measurement of text.
 */
export interface StorePlatform {
  nextFrame(callback: () => void): void;
  canvasArea(): CanvasArea | null;
  readonly measurer: TextMeasurer | null;
}

export const noGesture: GestureState = {
  kind: "none",
  dragSnapshot: null,
  draggedIds: null,
  topLevelIds: [],
  origins: null,
  start: null,
  last: null,
  moved: false,
  dropTargetId: null,
  dragGuide: null,
  pendingEdit: null,
  marquee: null,
};

/** What the canvas draws: the window of canvas units and what meets it. */
export interface DrawnPart {
  window: Rect;
  topics: readonly MapNode[];
  edges: readonly EdgeItem[];
  crossLinks: readonly CrossLinkItem[];
}

/** The live state of a tab being activated: its document and history, the root selected alone. */
export function liveStateFrom(tab: TabState): LiveState {
  return createLiveState(tab.file, {
    filePath: tab.filePath,
    isSaved: tab.isSaved,
    savedAt: tab.savedAt,
    undoStack: tab.undoStack,
    redoStack: tab.redoStack,
  });
}

/** The state at start: no tabs, the given placeholder map as live state, the view at rest. */
export function initialEditorState(settings: AppSettings, placeholder: MapDocument): EditorState {
  return {
    workspace: { screen: "home", tabs: [], activeTabId: null, tabStates: {}, backupCount: 0 },
    live: liveStateFrom({ file: placeholder, filePath: null, isSaved: false, undoStack: [], redoStack: [] }),
    settings,
    view: initialView,
    focusId: null,
    spaceHeld: false,
    gesture: noGesture,
    canvasSize: { width: 0, height: 0 },
    typing: noTyping,
    search: { query: "", replacement: "", current: 0 },
    sidebarOpen: true,
    popover: null,
    dialog: null,
    notices: [],
    shortcutCapture: { action: null, hint: null, modifier: null },
    shell: initialShell,
  };
}

export interface EditorStore {
  getState(): EditorState;
  /** Replaces the state synchronously and tells every listener. */
  update(change: (state: EditorState) => EditorState): void;
  subscribe(listener: () => void): () => void;
  readonly platform: StorePlatform;
  visibleTopics(): MapNode[];
  /** Sizes of the visible topics by id, with the full formula (icons included). */
  sizeTable(): Map<string, NodeSize>;
  /** The outline rows of `doc` (the shown document when none is given). */
  outlineRows(doc?: MapDocument): OutlineRows;
  /** The grid index of the visible topics, edges and cross-links. */
  cullIndex(): CullIndex;
  /** The part of the map the canvas draws for the current view and canvas size. */
  drawn(): DrawnPart;
  /** The ids of the topics whose titles hold the search query, for the document as it is now. */
  searchHits(): readonly string[];
}

/** A one-entry memo: recomputes when any input differs (by identity) from the last call. */
function memo<A extends unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: A | null = null;
  let value: R;
  return (...args: A) => {
    if (last === null || args.length !== last.length || args.some((a, i) => a !== last![i])) {
      value = compute(...args);
      last = args;
    }
    return value;
  };
}

export function createEditorStore(initial: EditorState, platform: StorePlatform): EditorStore {
  let state = initial;
  const listeners = new Set<() => void>();

  // A topic record is replaced whenever it changes, so its size can be kept by identity; the root
  // measures differently, so the root flag is part of the key.
  const sizes = createLookMemo<NodeSize>();
  const rootSizes = createLookMemo<NodeSize>();
  // Patched rather than rebuilt when an edit only changes some topics' records; the list and the
  // index ask about the same pair of documents, so they share one comparison.
  const changedTopics = createChangedTopics();
  const visible = createVisibleTopics(changedTopics);
  const indexer = createCullIndexer(changedTopics);
  const index = memo((doc: MapDocument, topics: MapNode[]) => indexer(doc, topics));
  let drawnWindow: Rect | null = null;
  const windowFor = memo((view: ViewTransform, size: EditorState["canvasSize"]) => {
    drawnWindow = nextDrawnWindow(drawnWindow, view, size.width, size.height);
    return drawnWindow;
  });
  const topicsIn = memo((i: CullIndex, win: Rect) => i.topicsIn(win));
  const edgesIn = memo((i: CullIndex, win: Rect, dragged: ReadonlySet<string> | null) => i.edgesIn(win, dragged));
  const crossLinksIn = memo((i: CullIndex, win: Rect) => i.crossLinksIn(win));
  const drawn = memo((win: Rect, topics: readonly MapNode[], edges: readonly EdgeItem[], crossLinks: readonly CrossLinkItem[]) => ({
    window: win, topics, edges, crossLinks,
  }));
  const rows = createOutlineRows(changedTopics);
  // Hits follow the document: after an edit, an undo or a tab switch they are found again, so a
  // stale hit never selects or replaces the wrong topic.
  const hits = memo((doc: MapDocument, query: string) => findHits(doc, query));
  const table = memo((doc: MapDocument, topics: MapNode[]) => {
    const result = new Map<string, NodeSize>();
    for (const node of topics) {
      const cache = node.id === doc.rootId ? rootSizes : sizes;
      let size = cache.get(node);
      if (!size) {
        size = measureNode(doc, node, platform.measurer);
        cache.set(node, size);
      }
      result.set(node.id, size);
    }
    return result;
  });

  const store: EditorStore = {
    platform,
    getState: () => state,
    update(change) {
      let next = change(state);
      if (next === state) return;
      // Focus mode ends by itself when its topic leaves the document.
      if (next.focusId !== null && next.live.document !== state.live.document) {
        const focusId = validFocus(next.live.document, next.focusId);
        if (focusId !== next.focusId) next = { ...next, focusId };
      }
      // The active tab's title follows its map's name and the language at once.
      if (next.live.document.fileName !== state.live.document.fileName || next.settings.locale !== state.settings.locale || next.workspace.tabs !== state.workspace.tabs || next.workspace.activeTabId !== state.workspace.activeTabId) {
        next = retitled(next);
      }
      // The popover closes when its topic leaves the document.
      if (next.popover !== null && !Object.hasOwn(next.live.document.nodes, next.popover.id)) next = { ...next, popover: null };
      const recentre = next.live.recentreRequest !== state.live.recentreRequest;
      state = next;
      // A layout from the ribbon asks for the root to be centred once the new layout is drawn.
      if (recentre) platform.nextFrame(() => centreAfterLayoutNow(store));
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    visibleTopics: () => visible(state.live.document, state.focusId),
    sizeTable: () => table(state.live.document, store.visibleTopics()),
    outlineRows: (doc = state.live.document) => rows(doc),
    cullIndex: () => index(state.live.document, store.visibleTopics()),
    searchHits: () => hits(state.live.document, state.search.query),
    drawn() {
      const i = store.cullIndex();
      const win = windowFor(state.view, state.canvasSize);
      return drawn(win, topicsIn(i, win), edgesIn(i, win, state.gesture.draggedIds), crossLinksIn(i, win));
    },
  };
  return store;
}

function centreAfterLayoutNow(store: EditorStore): void {
  store.update((s) => ({ ...s, view: centreAfterLayout(s.view, s.live.document, store.platform.canvasArea()) }));
}

// The one store of the editor, held outside React. It keeps the workspace (screen, tabs, parked tab
// states), the active tab's live editing state, the settings, the view and the gesture state, and
// answers the derived data (visible topics, size table, outline rows) memoised on their inputs, so
// every consumer of one change shares one computation.
//
//   const store = createEditorStore(initialEditorState(settings, doc), platform);
//   store.update((s) => ({ ...s, focusId: null }));   // synchronous; listeners run at once
//   store.visibleTopics();                              // recomputed only when doc or focus changed
//
// Components read it through `useEditor(selector)` (ui/useEditor.ts).

import type { MapDocument, MapNode } from "../core/model";
import { measureNode, type NodeSize, type TextMeasurer } from "../core/metrics";
import { centreAfterLayout, initialView, type CanvasArea, type ViewTransform } from "../canvas/view";
import { validFocus } from "../canvas/focus";
import { createVisibleTopics, outlineRows, type OutlineRow } from "../canvas/visibility";
import type { AppSettings } from "./settings";
import { createLiveState, type LiveState } from "./liveState";
import type { HistoryEntry } from "./historyStep";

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
  undoStack: readonly HistoryEntry[];
  redoStack: readonly HistoryEntry[];
}

export interface WorkspaceState {
  screen: "home" | "editor";
  tabs: TabRecord[];
  activeTabId: string | null;
  tabStates: Record<string, TabState>;
}

export interface DragGuide {
  fromId: string;
  toId: string;
}

export interface Marquee {
  start: { x: number; y: number };
  end: { x: number; y: number };
}

/** What pointer gestures show while they run; all empty between gestures. */
export interface GestureState {
  draggedIds: ReadonlySet<string> | null;
  dropTargetId: string | null;
  dragGuide: DragGuide | null;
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
}

/**
 * What the store needs from the page: the next display frame, the canvas area (null while no
 * canvas is shown) and the text measurement (null: the code-unit estimate).
 */
export interface EditorPlatform {
  nextFrame(callback: () => void): void;
  canvasArea(): CanvasArea | null;
  readonly measurer: TextMeasurer | null;
}

export const noGesture: GestureState = { draggedIds: null, dropTargetId: null, dragGuide: null, marquee: null };

/** The live state of a tab being activated: its document and history, the root selected alone. */
export function liveStateFrom(tab: TabState): LiveState {
  return createLiveState(tab.file, {
    filePath: tab.filePath,
    isSaved: tab.isSaved,
    undoStack: tab.undoStack,
    redoStack: tab.redoStack,
  });
}

/** The state at start: no tabs, the given placeholder map as live state, the view at rest. */
export function initialEditorState(settings: AppSettings, placeholder: MapDocument): EditorState {
  return {
    workspace: { screen: "home", tabs: [], activeTabId: null, tabStates: {} },
    live: liveStateFrom({ file: placeholder, filePath: null, isSaved: false, undoStack: [], redoStack: [] }),
    settings,
    view: initialView,
    focusId: null,
    spaceHeld: false,
    gesture: noGesture,
  };
}

export interface EditorStore {
  getState(): EditorState;
  /** Replaces the state synchronously and tells every listener. */
  update(change: (state: EditorState) => EditorState): void;
  subscribe(listener: () => void): () => void;
  readonly platform: EditorPlatform;
  visibleTopics(): MapNode[];
  /** Sizes of the visible topics by id, with the full formula (icons included). */
  sizeTable(): Map<string, NodeSize>;
  outlineRows(): OutlineRow[];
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

export function createEditorStore(initial: EditorState, platform: EditorPlatform): EditorStore {
  let state = initial;
  const listeners = new Set<() => void>();

  // A topic record is replaced whenever it changes, so its size can be kept by identity; the root
  // measures differently, so the root flag is part of the key.
  const sizes = new WeakMap<MapNode, NodeSize>();
  const rootSizes = new WeakMap<MapNode, NodeSize>();
  // Patched rather than rebuilt when an edit only changes some topics' records.
  const visible = createVisibleTopics();
  const rows = memo((doc: MapDocument) => outlineRows(doc));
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
    outlineRows: () => rows(state.live.document),
  };
  return store;
}

function centreAfterLayoutNow(store: EditorStore): void {
  store.update((s) => ({ ...s, view: centreAfterLayout(s.view, s.live.document, store.platform.canvasArea()) }));
}

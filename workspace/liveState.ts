// The active tab's live editing state: its document and history, and the editor state around
// them that the editing operations read and set.
import type { MapDocument } from "../core/model";
import type { HistoryEntry } from "./historyStep";

export interface LiveState {
  /** The current document: replaced by every commit, undo, redo, load and drag move. */
  readonly document: MapDocument;
  /**
   * The document the newest undo and redo entries are anchored to. It is `document` except while
   * a drag writes positions straight into the current document; the next commit, undo or redo
   * moves the anchor onto the document it leaves current.
   */
  readonly historyBase: MapDocument;
  readonly filePath: string | null;
  readonly isSaved: boolean;
  /**
   * Where the document last saved stands in the history: the undo depth at which it is (or
   * would be) current, or null when no undo or redo leads back to it. `isSaved` follows it, so
   * an undo after a save marks the tab unsaved and the redo back to the saved document marks it
   * saved again.
   */
  readonly savedAt: number | null;
  /** Oldest first; the next undo restores the last entry. */
  readonly undoStack: readonly HistoryEntry[];
  /** The next redo restores the last entry. */
  readonly redoStack: readonly HistoryEntry[];
  /** Selected topic ids in the order they were added. */
  readonly selection: readonly string[];
  /** The primary selection: one topic id or null. */
  readonly primarySelection: string | null;
  /** The topic whose edit box is open, or null. */
  readonly editingNodeId: string | null;
  /** The edit box's text. */
  readonly editText: string;
  /** The topic chosen when the picture chooser was opened. */
  readonly pictureTarget: string | null;
  /**
   * Bumped by `applyLayout`: the view recentres on the root at the next drawn frame after it
   * changes.
   */
  readonly recentreRequest: number;
}

export interface LiveStateInit {
  filePath?: string | null;
  isSaved?: boolean;
  /** The saved document's undo depth; by default the current depth when saved, else none. */
  savedAt?: number | null;
  undoStack?: readonly HistoryEntry[];
  redoStack?: readonly HistoryEntry[];
}

/**
 * A live state for a tab's stored document and history: the root selected alone (when it
 * exists), nothing being edited.
 */
export function createLiveState(document: MapDocument, init: LiveStateInit = {}): LiveState {
  const rootExists = Object.hasOwn(Object(document.nodes), document.rootId);
  return {
    document,
    historyBase: document,
    filePath: init.filePath ?? null,
    isSaved: init.isSaved ?? false,
    savedAt: init.savedAt !== undefined ? init.savedAt : init.isSaved ? (init.undoStack ?? []).length : null,
    undoStack: init.undoStack ?? [],
    redoStack: init.redoStack ?? [],
    selection: rootExists ? [document.rootId] : [],
    primarySelection: rootExists ? document.rootId : null,
    editingNodeId: null,
    editText: "",
    pictureTarget: null,
    recentreRequest: 0,
  };
}

/** The state with `id` selected alone. */
export function selectAlone<S extends LiveState>(state: S, id: string): S {
  return { ...state, selection: [id], primarySelection: id };
}

// The two commit operations, undo and redo, and the saved flag.
//
// Every change to the current document passes through `commitDocument` or (at the end of a drag)
// `commitFromSnapshot`. Each recorded entry restores the whole previous document, exactly as its
// native JSON text would; entries are held as differences (historyStep.ts) and written out as
// texts only where text is needed (`historyTexts`, for backups).
import { sanitizeRelationships } from "../core/links";
import type { MapDocument } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { makeStep, restoreEntry, restoreWithInverse, sameJson, type HistoryEntry } from "./historyStep";
import type { LiveState } from "./liveState";

export type { HistoryEntry } from "./historyStep";

/** The part of the live state that history reads and writes. */
export type HistoryState = Pick<LiveState, "document" | "historyBase" | "isSaved" | "undoStack" | "redoStack">;

/**
 * Records the current document for undo (also when `next` equals it), empties redo, drops
 * dangling and repeated cross-links from `next`, makes it current and marks the tab unsaved.
 */
export function commitDocument<S extends HistoryState>(state: S, next: MapDocument): S {
  const settled = settleHistory(state);
  const cleaned = sanitizeRelationships(next);
  return {
    ...settled,
    undoStack: [...settled.undoStack, makeStep(settled.document, cleaned)],
    redoStack: [],
    document: cleaned,
    historyBase: cleaned,
    isSaved: false,
  };
}

/**
 * Closes a drag as one undo step. `snapshot` is the document when the gesture began, as its
 * native text or as the document value (compared as if serialised); empty or null records
 * nothing. A result equal to the snapshot records nothing and leaves the saved flag alone.
 */
export function commitFromSnapshot<S extends HistoryState>(
  state: S,
  snapshot: string | MapDocument | null,
  next: MapDocument,
): S {
  const cleaned = sanitizeRelationships(next);
  const differs =
    typeof snapshot === "string"
      ? snapshot !== "" && snapshot !== writeNativeDocument(cleaned)
      : snapshot !== null && !sameJson(snapshot, cleaned);
  if (!differs) {
    // Nothing recorded. When the result equals the anchor, it can take the anchor's place.
    const anchorEqual = state.historyBase === state.document || sameJson(state.historyBase, cleaned);
    return anchorEqual ? { ...state, document: cleaned, historyBase: cleaned } : { ...state, document: cleaned };
  }
  const settled = settleHistory(state);
  return {
    ...settled,
    undoStack: [...settled.undoStack, snapshotEntry(snapshot as string | MapDocument, cleaned)],
    redoStack: [],
    document: cleaned,
    historyBase: cleaned,
    isSaved: false,
  };
}

// The snapshot as an entry anchored to the new document; a text that does not parse is kept as
// text, so undo meets it exactly as it was handed over.
function snapshotEntry(snapshot: string | MapDocument, anchor: MapDocument): HistoryEntry {
  if (typeof snapshot !== "string") return makeStep(snapshot, anchor);
  try {
    return makeStep(restoreEntry(snapshot, anchor), anchor);
  } catch {
    return snapshot;
  }
}

/**
 * Steps back one entry. Keeps the saved flag, runs no layout or clean-up and leaves the selection
 * alone; an empty stack or an entry that does not parse changes nothing.
 */
export function undo<S extends HistoryState>(state: S): S {
  return step(state, "undoStack", "redoStack");
}

/** The mirror image of `undo`. */
export function redo<S extends HistoryState>(state: S): S {
  return step(state, "redoStack", "undoStack");
}

function step<S extends HistoryState>(state: S, from: "undoStack" | "redoStack", to: "undoStack" | "redoStack"): S {
  if (state[from].length === 0) return state;
  const settled = settleHistory(state);
  let restored: MapDocument;
  let inverse: HistoryEntry;
  try {
    ({ document: restored, inverse } = restoreWithInverse(settled[from][settled[from].length - 1], settled.document));
  } catch {
    // A damaged entry abandons the step: the original state, stacks included, stays.
    return state;
  }
  return {
    ...settled,
    [from]: settled[from].slice(0, -1),
    [to]: [...settled[to], inverse],
    document: restored,
    historyBase: restored,
  };
}

/**
 * Re-anchors the newest undo and redo entries onto the current document after a drag wrote
 * positions into it without a commit; a no-op otherwise. Call before storing the stacks.
 */
export function settleHistory<S extends HistoryState>(state: S): S {
  if (state.historyBase === state.document) return state;
  return {
    ...state,
    undoStack: reanchorTop(state.undoStack, state.historyBase, state.document),
    redoStack: reanchorTop(state.redoStack, state.historyBase, state.document),
    historyBase: state.document,
  };
}

function reanchorTop(stack: readonly HistoryEntry[], from: MapDocument, to: MapDocument): readonly HistoryEntry[] {
  const top = stack[stack.length - 1];
  if (top === undefined || typeof top === "string") return stack;
  return [...stack.slice(0, -1), makeStep(restoreEntry(top, from), to)];
}

/**
 * Both stacks as native JSON texts, oldest first, as a backup stores them. An entry text that
 * does not parse is passed on as it is.
 */
export function historyTexts(state: HistoryState): { undoStack: string[]; redoStack: string[] } {
  return {
    undoStack: stackTexts(state.undoStack, state.historyBase),
    redoStack: stackTexts(state.redoStack, state.historyBase),
  };
}

function stackTexts(stack: readonly HistoryEntry[], anchor: MapDocument): string[] {
  const out = new Array<string>(stack.length);
  let current = anchor;
  for (let i = stack.length - 1; i >= 0; i--) {
    const entry = stack[i];
    if (typeof entry === "string") {
      out[i] = entry;
      try {
        current = restoreEntry(entry, current);
      } catch {
        // Entries below a damaged text were restored from texts as well; they need no anchor.
      }
    } else {
      current = restoreEntry(entry, current);
      out[i] = writeNativeDocument(current);
    }
  }
  return out;
}

// The two commit operations, undo and redo, and the saved flag.
//
// Every change to the current document passes through `commitDocument` or (at the end of a drag)
// `commitFromSnapshot`. Each recorded entry restores the whole previous document, exactly as its
// native JSON text would; entries are held as differences (historyStep.ts) and written out as
// texts only where text is needed (`historyTexts`, for backups).
import { adoptLayout, layoutVersionOf } from "../core/layoutCache";
import { sanitizeRelationships } from "../core/links";
import type { MapDocument } from "../core/model";
import type { RecordDerivation } from "../core/operations";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import { DeferredStep, makeStep, restoreEntry, restoreWithInverse, sameDocumentJson, type HistoryEntry } from "./historyStep";
import type { LiveState } from "./liveState";

export type { HistoryEntry } from "./historyStep";

// The layout states an entry leads between: that of the document it restores and that of its
// anchor, when a layout run left both. Undo and redo hand the anchor's layout cache to the restored
// document across the runs in between, so that the next edit need not lay the whole map out.
const entryLayouts = new WeakMap<object, readonly [restored: number, anchor: number]>();

function noteLayouts(entry: HistoryEntry, recorded: MapDocument, anchor: MapDocument): HistoryEntry {
  if (typeof entry === "string") return entry;
  const restored = layoutVersionOf(recorded.nodes);
  const at = layoutVersionOf(anchor.nodes);
  if (restored !== undefined && at !== undefined) entryLayouts.set(entry, [restored, at]);
  return entry;
}

// The exact documents that the newest entry of each stack restores. A step rebuilds its document
// as a copy, and after an edit that moved most of the map that copy costs a new record for every
// moved topic, which the views, the layout and the session writer then take for changes and go
// through again. Undo right after an edit, and redo right after an undo, hand the document itself
// back instead. Only the top entry of each stack keeps one, so history holds at most two documents
// besides the current one; the others still restore through their steps.
const keptDocuments = new WeakMap<object, MapDocument>();
// The entry that undoes a step which was just taken: stepping back and forth between two documents
// then makes no new entry and compares no map.
const inverses = new WeakMap<object, HistoryEntry>();
// What an edit replaced in the record an entry is anchored to (its `RecordDerivation`), for that
// record: the entry that takes the edit back again then compares only those topics field by field,
// and the thousands a layout moved by their coordinates.
const entryEdits = new WeakMap<object, { readonly anchor: object; readonly replaced: ReadonlySet<string> }>();

// `entry`, newly on top of `stack`, keeps `restores`, the document it gives back; the entry it
// covers lets its document, its inverse and its edit go, which only the top entry uses. A covered
// step still to be worked out is worked out now, while the documents it lies between are known.
function keepTop(stack: readonly HistoryEntry[], entry: HistoryEntry, restores: MapDocument): void {
  const below = stack[stack.length - 1];
  if (below instanceof DeferredStep) below.step();
  if (below !== undefined && typeof below !== "string") {
    keptDocuments.delete(below);
    inverses.delete(below);
    entryEdits.delete(below);
  }
  if (typeof entry !== "string") keptDocuments.set(entry, restores);
}

/** The part of the live state that history reads and writes. */
export type HistoryState = Pick<LiveState, "document" | "historyBase" | "isSaved" | "savedAt" | "undoStack" | "redoStack">;

/**
 * The state with its current document recorded as the one in the file: saved now, and saved
 * again whenever undo or redo comes back to this document.
 */
export function markSaved<S extends HistoryState>(state: S): S {
  return state.isSaved && state.savedAt === state.undoStack.length ? state : { ...state, isSaved: true, savedAt: state.undoStack.length };
}

// Where the saved document stands once a new entry is recorded: a saved document among the undo
// entries (or the current one) keeps its depth; one among the redo entries is gone with them.
function savedAfterRecord(state: HistoryState): number | null {
  return state.savedAt !== null && state.savedAt <= state.undoStack.length ? state.savedAt : null;
}

/**
 * Records the current document for undo (also when `next` equals it), empties redo, drops
 * dangling and repeated cross-links from `next`, makes it current and marks the tab unsaved.
 * `hint` says how `next.nodes` was built from the current document's (an operation's
 * `Edit.derivation`); it only makes the entry cheaper to find.
 */
export function commitDocument<S extends HistoryState>(state: S, next: MapDocument, hint?: RecordDerivation): S {
  const cleaned = sanitizeRelationships(next);
  // The entry recorded here is the current document, so the one below it must restore on top of
  // that document, also when a drag has moved it away from the anchor. Redo is emptied anyway.
  const undoStack = reanchorTop(state.undoStack, state.historyBase, state.document);
  const entry = new DeferredStep(state.document, cleaned, hint);
  noteLayouts(entry, state.document, cleaned);
  keepTop(undoStack, entry, state.document);
  if (hint !== undefined && hint.base === state.document.nodes) entryEdits.set(entry, { anchor: cleaned.nodes, replaced: hint.replaced });
  return {
    ...state,
    undoStack: [...undoStack, entry],
    redoStack: [],
    document: cleaned,
    historyBase: cleaned,
    isSaved: false,
    savedAt: savedAfterRecord(state),
  };
}

/**
 * Closes a drag as one undo step. `snapshot` is the document when the gesture began, as its
 * native text or as the document value (compared as if serialised); empty or null records
 * nothing. A result equal to the snapshot records nothing and leaves the saved flag alone.
 * `hint` says how `next.nodes` was built from the snapshot's, as for `commitDocument`.
 */
export function commitFromSnapshot<S extends HistoryState>(
  state: S,
  snapshot: string | MapDocument | null,
  next: MapDocument,
  hint?: RecordDerivation,
): S {
  const cleaned = sanitizeRelationships(next);
  const differs =
    typeof snapshot === "string"
      ? snapshot !== "" && snapshot !== writeNativeDocument(cleaned)
      : snapshot !== null && !sameDocumentJson(snapshot, cleaned);
  if (!differs) {
    // Nothing recorded. When the result equals the anchor, it can take the anchor's place.
    const anchorEqual = state.historyBase === state.document || sameDocumentJson(state.historyBase, cleaned);
    return anchorEqual ? { ...state, document: cleaned, historyBase: cleaned } : { ...state, document: cleaned };
  }
  return {
    ...state,
    undoStack: pushSnapshot(state.undoStack, state.historyBase, snapshot as string | MapDocument, cleaned, hint),
    redoStack: [],
    document: cleaned,
    historyBase: cleaned,
    isSaved: false,
    savedAt: savedAfterRecord(state),
  };
}

/**
 * The undo stack with the snapshot on top, anchored to `anchor`. The entry below it is anchored
 * to `base`, but once the snapshot is on top it restores on top of the snapshot's document: the
 * document when the gesture began, not the one the drag produced. Usually that is `base` itself
 * (no commit happened during the drag), and the stack below stays as it is.
 */
function pushSnapshot(
  stack: readonly HistoryEntry[],
  base: MapDocument,
  snapshot: string | MapDocument,
  anchor: MapDocument,
  hint?: RecordDerivation,
): readonly HistoryEntry[] {
  // Recording `base` in place of an equal snapshot keeps the entry below as it is, and lets the
  // new entry share every topic the drag did not move. A text is compared as text: writing the
  // map costs less than reading it back and comparing the two.
  const equal = typeof snapshot === "string" ? snapshot === writeNativeDocument(base) : snapshot === base || sameDocumentJson(snapshot, base);
  if (equal) {
    const entry = noteLayouts(new DeferredStep(base, anchor, hint), base, anchor);
    keepTop(stack, entry, base);
    return [...stack, entry];
  }
  let recorded: MapDocument = snapshot as MapDocument;
  if (typeof snapshot === "string") {
    try {
      recorded = readNativeDocument(snapshot);
    } catch {
      // A text that does not parse is kept as text, so undo meets it exactly as it was handed
      // over. The entry below can no longer rely on an anchor and becomes a text of its own.
      return [...standAloneTop(stack, base), snapshot];
    }
  }
  const below = reanchorTop(stack, base, recorded);
  const entry = new DeferredStep(recorded, anchor, hint);
  keepTop(below, entry, recorded);
  return [...below, entry];
}

/**
 * Steps back one entry. The tab is saved exactly when the step lands on the document last saved;
 * runs no layout or clean-up and leaves the selection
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
  let restored: MapDocument;
  let inverse: HistoryEntry;
  const entry = state[from][state[from].length - 1];
  // Kept documents and inverses belong to the anchor: a drag that moved topics since leaves them.
  const settled = state.historyBase === state.document;
  const kept = settled ? keptDocuments.get(entry as object) : undefined;
  if (kept !== undefined) {
    restored = kept;
    const edit = entryEdits.get(entry as object);
    const hint = edit !== undefined && edit.anchor === state.document.nodes ? { base: state.document.nodes, replaced: edit.replaced } : undefined;
    inverse = inverses.get(entry as object) ?? new DeferredStep(state.document, kept, hint);
  } else {
    try {
      ({ document: restored, inverse } = restoreWithInverse(entry, state.historyBase));
    } catch {
      // A damaged entry abandons the step: the original state, stacks included, stays.
      return state;
    }
  }
  const layouts = typeof entry === "string" ? undefined : entryLayouts.get(entry);
  if (layouts !== undefined && settled && typeof inverse !== "string") {
    adoptLayout(restored.nodes, state.document.nodes, layouts[0]);
    entryLayouts.set(inverse, [layouts[1], layouts[0]]);
  }
  // During a drag the entry pushed is the current document rather than the anchor, and the
  // entry it covers must restore on top of that document.
  let onto: HistoryEntry[];
  if (settled) {
    onto = [...state[to], inverse];
    keepTop(state[to], inverse, state.document);
    if (typeof entry !== "string" && typeof inverse !== "string") {
      inverses.set(inverse, entry);
      inverses.set(entry, inverse);
    }
  } else {
    onto = [...reanchorTop(state[to], state.historyBase, state.document), makeStep(state.document, restored)];
  }
  const depth = state.undoStack.length + (from === "undoStack" ? -1 : 1);
  return {
    ...state,
    [from]: state[from].slice(0, -1),
    [to]: onto,
    document: restored,
    historyBase: restored,
    isSaved: state.savedAt === depth,
  };
}

/**
 * Re-anchors the newest undo and redo entries onto the current document after a drag wrote
 * positions into it without a commit; a no-op otherwise. The stacks restore the same documents
 * as before; only what they are stored against changes.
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

// The newest entry of a stack when it waits to be worked out.
function unsettledTop(stack: readonly HistoryEntry[]): DeferredStep | null {
  const top = stack[stack.length - 1];
  return top instanceof DeferredStep && !top.settled ? top : null;
}

/**
 * Works out the newest entry of each stack where it waits as a `DeferredStep`. The editor calls
 * this once it is idle after a change, so that the next edit does not pay for the last one's step
 * when it covers it.
 */
export function settleTopSteps(state: Pick<HistoryState, "undoStack" | "redoStack">): void {
  unsettledTop(state.undoStack)?.step();
  unsettledTop(state.redoStack)?.step();
}

/** Whether `settleTopSteps` has anything to do. */
export function hasUnsettledSteps(state: Pick<HistoryState, "undoStack" | "redoStack">): boolean {
  return unsettledTop(state.undoStack) !== null || unsettledTop(state.redoStack) !== null;
}

/**
 * Drops the oldest undo entries beyond `maxDepth` (a cap on the undo depth). Every entry is
 * anchored to the one above it, so the newer ones are untouched.
 */
export function trimHistory<S extends HistoryState>(state: S, maxDepth: number): S {
  const keep = maxDepth >= 0 ? Math.floor(maxDepth) : 0;
  if (state.undoStack.length <= keep) return state;
  const dropped = state.undoStack.length - keep;
  const savedAt = state.savedAt === null || state.savedAt < dropped ? null : state.savedAt - dropped;
  return { ...state, undoStack: keep === 0 ? [] : state.undoStack.slice(-keep), savedAt };
}

// The stack with its newest entry, anchored to `from`, anchored to `to` instead.
function reanchorTop(stack: readonly HistoryEntry[], from: MapDocument, to: MapDocument): readonly HistoryEntry[] {
  const top = stack[stack.length - 1];
  if (from === to || top === undefined || typeof top === "string") return stack;
  return [...stack.slice(0, -1), makeStep(restoreEntry(top, from), to)];
}

// The stack with its newest entry written out as the text it restores on top of `anchor`.
function standAloneTop(stack: readonly HistoryEntry[], anchor: MapDocument): readonly HistoryEntry[] {
  const top = stack[stack.length - 1];
  if (top === undefined || typeof top === "string") return stack;
  return [...stack.slice(0, -1), writeNativeDocument(restoreEntry(top, anchor))];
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

// What every editing operation reads and returns. An operation is a pure function of the
// document and the selection; it answers the new document to commit and the selection to set,
// or null when its precondition fails (nothing happens: no commit, selection unchanged).
import { changedIdsSince, recordKeys, rememberChange, rememberKeys } from "../access";
import { copyRecord, layoutDocument, layoutFreshDocument } from "../layout";
import { layoutAfterChange } from "../layoutIncremental";
import type { TextMeasurer } from "../metrics";
import { setOwn } from "../subtree";
import type { MapDocument, MapNode } from "../model";
import { newId } from "../ids";

/** The editing state an operation reads. */
export interface EditView {
  readonly document: MapDocument;
  /** Selected topic ids in the order they were added. */
  readonly selection: readonly string[];
  readonly primarySelection: string | null;
}

/** An operation's outcome: a document to commit and/or a selection to set. */
export interface Edit {
  /** Committed with `commitDocument` when present. */
  readonly document?: MapDocument;
  /** The new selection set; its first member becomes the primary selection. */
  readonly select?: readonly string[];
  /** Asks the view to recentre on the root at the next drawn frame. */
  readonly recentre?: true;
  /**
   * How `document.nodes` was built from the input document's: handed to the commit so that its
   * undo entry compares only the replaced topics field by field. Absent when unknown.
   */
  readonly derivation?: RecordDerivation;
}

/**
 * How a `nodes` record was built from another, `base`: each of its topics that `replaced` does
 * not name is the base's topic under the same id, or a copy of it that differs in `position`
 * alone (layout only moves topics). An undo entry between the two then compares positions only
 * for those topics.
 */
export interface RecordDerivation {
  readonly base: object;
  readonly replaced: ReadonlySet<string>;
}

/** The derivation of a record built from `doc`'s by replacing or adding the topics `ids`. */
export function replacing(doc: MapDocument, ids: Iterable<string>): RecordDerivation {
  return { base: doc.nodes, replaced: new Set(ids) };
}

/** Platform and interface pieces the operations take. */
export interface EditDeps {
  /** Interface texts by key (`newTopic`), English fallback. */
  readonly translate: (locale: string, key: string) => string;
  readonly locale: string;
  /** Layout; `layoutDocument` unless a test passes another. It may only move topics. */
  readonly layout?: (doc: MapDocument, layoutId: number) => MapDocument;
  /** The platform's text measurement for the layout; the code-unit estimate when absent. */
  readonly measurer?: TextMeasurer | null;
  /** Id source; `newId` unless a test passes another. Must avoid the document's ids and `issued`. */
  readonly newId?: (doc: MapDocument, issued: Set<string>) => string;
}

/** The `newTopic` text of the interface language. */
export function newTopicText(deps: EditDeps): string {
  return deps.translate(deps.locale, "newTopic");
}

/** Lays `doc` out with `layoutId`, or with its own layout when none is given. */
export function relayout(doc: MapDocument, deps: EditDeps, layoutId: number = doc.layout): MapDocument {
  return deps.layout ? deps.layout(doc, layoutId) : layoutDocument(doc, layoutId, deps.measurer);
}

/**
 * `relayout` for a document whose `nodes` record the operation has just built: the layout moves
 * topics within that record rather than copying it again. Given the document the operation
 * started from, whose record the new one notes it was made from (`rememberChange`), the layout
 * redoes only what the noted changes can move, and falls back to the full run when it cannot tell.
 */
export function relayoutFresh(doc: MapDocument, deps: EditDeps, from?: MapDocument): MapDocument {
  if (deps.layout) return deps.layout(doc, doc.layout);
  const changed = from === undefined ? null : changedIdsSince(from.nodes, doc.nodes);
  if (from !== undefined && changed !== null) {
    const quick = layoutAfterChange(from, doc, changed, doc.layout, deps.measurer);
    if (quick !== null) return quick.document;
  }
  return layoutFreshDocument(doc, doc.layout, deps.measurer);
}

/** A fresh topic or relationship id for `doc`. */
export function freshId(doc: MapDocument, deps: EditDeps, issued: Set<string> = new Set()): string {
  return (deps.newId ?? newId)(doc, issued);
}

/**
 * `doc` with the given topics replaced or added (added ones at the end, in order); its derivation
 * is `replacing(doc, ids of changed)`.
 */
export function withNodes(doc: MapDocument, changed: readonly MapNode[]): MapDocument {
  const nodes = copyRecord(doc.nodes);
  let keys: string[] | null = null;
  for (const node of changed) {
    if (!Object.hasOwn(nodes, node.id)) (keys ??= [...recordKeys(nodes)]).push(node.id);
    setOwn(nodes, node.id, node);
  }
  if (keys) rememberKeys(nodes, keys);
  rememberChange(nodes, doc.nodes, changed.map((node) => node.id));
  return { ...doc, nodes };
}

export { NEW_TOPIC_ATTRIBUTES } from "../model";

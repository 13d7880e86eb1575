// What changed between two versions of a document, as far as the canvas's derived lists care. An
// edit replaces the records of the topics it touches and keeps every other record as it was, so
// comparing records by identity finds the touched topics without looking inside the others.

import { changedIdsSince, recordKeys } from "../core/access";
import { type MapDocument, type MapNode } from "../core/model";
import { childIdsOf, parentIdOf } from "../core/access";

/** Past this share of the map, rebuilding from scratch costs no more than patching. */
const MAX_SHARE = 1 / 8;

function sameChildren(a: MapNode, b: MapNode): boolean {
  const x = childIdsOf(a);
  const y = childIdsOf(b);
  if (x === y) return true;
  if (x.length !== y.length) return false;
  for (let i = 0; i < x.length; i++) if (x[i] !== y[i]) return false;
  return true;
}

/**
 * The topics of `next` whose records differ from those of `prev`, by id, when the change leaves the
 * tree as it was: the same topics in the same order, the same root, and every topic with the same
 * parent, children and collapsed state. Answers null for any other change (and for a change of many
 * topics), which the caller meets with a full rebuild.
 */
export type ChangedTopics = (prev: MapDocument, next: MapDocument) => Map<string, MapNode> | null;

/** `changedTopics` computed afresh on every call. */
export const changedTopics: ChangedTopics = (prev, next) => compare(prev, next);

/**
 * `changedTopics` that remembers its last answer. The visible-topic list and the cull index both
 * ask about the same pair of documents after each change, so one editor shares one of these
 * between them and the comparison runs once.
 */
export function createChangedTopics(): ChangedTopics {
  let lastPrev: MapDocument | null = null;
  let lastNext: MapDocument | null = null;
  let lastAnswer: Map<string, MapNode> | null = null;
  return (prev, next) => {
    if (prev === lastPrev && next === lastNext) return lastAnswer;
    lastAnswer = compare(prev, next);
    lastPrev = prev;
    lastNext = next;
    return lastAnswer;
  };
}

/**
 * `compare` when the record's own change list names every id that may differ: only those are
 * looked at. A listed topic that one side lacks was added or removed, which changes the tree.
 */
function compareListed(prev: MapDocument, next: MapDocument, listed: readonly string[], changed: Map<string, MapNode>): Map<string, MapNode> | null {
  const limit = Math.max(16, recordKeys(next.nodes).length * MAX_SHARE);
  for (let i = 0; i < listed.length; i++) {
    const id = listed[i];
    if (!Object.hasOwn(prev.nodes, id) || !Object.hasOwn(next.nodes, id)) return null;
    const a = prev.nodes[id];
    const b = next.nodes[id];
    if (a === b) continue;
    if (!sameTreePlace(a, b)) return null;
    changed.set(id, b);
    if (changed.size > limit) return null;
  }
  return changed;
}

// Whether two records of one topic hold it at the same place in the tree.
function sameTreePlace(a: MapNode, b: MapNode): boolean {
  return !(
    a == null || b == null || a.id !== b.id || parentIdOf(a) !== parentIdOf(b) ||
    a.isCollapsed !== b.isCollapsed || !sameChildren(a, b)
  );
}

function compare(prev: MapDocument, next: MapDocument): Map<string, MapNode> | null {
  if (prev.rootId !== next.rootId) return null;
  const changed = new Map<string, MapNode>();
  if (prev.nodes === next.nodes) return changed;
  const listed = changedIdsSince(prev.nodes, next.nodes);
  if (listed !== null) return compareListed(prev, next, listed, changed);
  // Key lists are memoised on their records, and a record built from another by copying often
  // shares its list: the same list needs no comparison of its order.
  const before = recordKeys(prev.nodes);
  const after = recordKeys(next.nodes);
  if (before.length !== after.length) return null;
  const sameOrder = before === after;
  const limit = Math.max(16, after.length * MAX_SHARE);
  for (let i = 0; i < after.length; i++) {
    const id = after[i];
    // The map order decides the order floating topics are drawn in, so it must hold too.
    if (!sameOrder && before[i] !== id) return null;
    const a = prev.nodes[id];
    const b = next.nodes[id];
    if (a === b) continue;
    if (!sameTreePlace(a, b)) return null;
    changed.set(id, b);
    if (changed.size > limit) return null;
  }
  return changed;
}

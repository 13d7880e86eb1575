// What changed between two versions of a document, as far as the canvas's derived lists care. An
// edit replaces the records of the topics it touches and keeps every other record as it was, so
// comparing records by identity finds the touched topics without looking inside the others.

import { changedIdsBetween, directChange, recordKeys } from "../core/access";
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
 * topics), which the caller meets with a full rebuild. `tree`, where present, also describes
 * changes of the tree that stay inside one branch.
 */
export type ChangedTopics = ((prev: MapDocument, next: MapDocument) => Map<string, MapNode> | null) & { tree?: TreeChanges };

/**
 * A change confined to the branch of `pivot` (null when the tree did not change): outside that
 * branch, and for the pivot's own place, the tree is as it was, so a list derived from the tree
 * changes only in the pivot's block. `changed` holds the new records of every topic whose record
 * changed and that `next` still has, inside the branch or not; unless `all` is set, when more of
 * them changed than are worth listing (a layout that moved most of the map): `changed` is then
 * empty, and a list takes every record outside the pivot's block from `next` anew.
 */
export interface TreeChange {
  changed: Map<string, MapNode>;
  pivot: string | null;
  all?: boolean;
}
export type TreeChanges = (prev: MapDocument, next: MapDocument) => TreeChange | null;

/** `changedTopics` computed afresh on every call. */
export const changedTopics: ChangedTopics = Object.assign((prev: MapDocument, next: MapDocument) => recordsOnly(describe(prev, next)), {
  tree: describe,
});

function recordsOnly(change: TreeChange | null): Map<string, MapNode> | null {
  return change !== null && change.pivot === null && change.all !== true ? change.changed : null;
}

/**
 * `changedTopics` that remembers its last answer. The visible-topic list, the cull index and the
 * outline all ask about the same pair of documents after each change, so one editor shares one of
 * these between them and the comparison runs once.
 */
export function createChangedTopics(): ChangedTopics {
  let lastPrev: MapDocument | null = null;
  let lastNext: MapDocument | null = null;
  let lastAnswer: TreeChange | null = null;
  const tree: TreeChanges = (prev, next) => {
    if (prev === lastPrev && next === lastNext) return lastAnswer;
    lastAnswer = describe(prev, next);
    lastPrev = prev;
    lastNext = next;
    return lastAnswer;
  };
  return Object.assign((prev: MapDocument, next: MapDocument) => recordsOnly(tree(prev, next)), { tree });
}

function describe(prev: MapDocument, next: MapDocument): TreeChange | null {
  if (prev.rootId !== next.rootId) return null;
  if (prev.nodes === next.nodes) return { changed: new Map(), pivot: null };
  const limit = changeLimit(next);
  const listed = changedIdsBetween(prev.nodes, next.nodes, 2 * limit);
  if (listed !== null) return describeListed(prev, next, listed, true);
  // A layout that moved most of the map: the topics it only moved keep their places in the tree,
  // so only the others are looked at, and the lists take every record anew.
  const direct = directChange(prev.nodes, next.nodes);
  if (direct !== null && direct.replaced.length <= 2 * limit) return describeListed(prev, next, direct.replaced, false);
  const changed = compare(prev, next);
  return changed === null ? null : { changed, pivot: null };
}

/**
 * Whether more topics may differ between the two documents than kept lists take one by one (or it
 * is not known how many): told from the records' change lists without looking at any topic.
 */
export function changesMany(prev: MapDocument, next: MapDocument): boolean {
  return prev.nodes !== next.nodes && changedIdsBetween(prev.nodes, next.nodes, 2 * changeLimit(next)) === null;
}

/** The most changed topics worth patching into kept lists; past them the lists are built afresh. */
function changeLimit(doc: MapDocument): number {
  return Math.max(16, recordKeys(doc.nodes).length * MAX_SHARE);
}

/**
 * `describe` when the record's own change list names every id that may differ: only those are
 * looked at. The branch that holds every change of the tree is found from the topics whose
 * children changed and the parents of topics added, removed or moved.
 */
function describeListed(prev: MapDocument, next: MapDocument, listed: readonly string[], gather: boolean): TreeChange | null {
  const limit = changeLimit(next);
  const changed = new Map<string, MapNode>();
  const anchors = new Set<string>();
  const anchor = (id: string | null): boolean => {
    if (id === null) return false; // a floating topic added, removed or moved: rebuild
    anchors.add(id);
    return true;
  };
  for (let i = 0; i < listed.length; i++) {
    const id = listed[i];
    const a = Object.hasOwn(prev.nodes, id) ? prev.nodes[id] : undefined;
    const b = Object.hasOwn(next.nodes, id) ? next.nodes[id] : undefined;
    if (a === b) continue;
    if (a == null || b == null) {
      // Added or removed: its parent's children changed too, and the parent is the anchor.
      const node = a ?? b;
      if (node == null || typeof node !== "object" || node.id !== id || !anchor(parentIdOf(node))) return null;
      if (b != null && gather) changed.set(id, b);
      // A removed topic's children must go with it or name another parent: one left behind
      // would float, and floating topics are drawn after the whole tree, not in the branch.
      else if (b == null && childIdsOf(a).some((c) => Object.hasOwn(next.nodes, c) && parentIdOf(next.nodes[c]) === id)) return null;
    } else {
      if (a.id !== id || b.id !== id) return null;
      if (gather) changed.set(id, b);
      if (parentIdOf(a) !== parentIdOf(b)) {
        if (!anchor(parentIdOf(a)) || !anchor(parentIdOf(b))) return null;
      } else if (a.isCollapsed !== b.isCollapsed || !sameChildren(a, b)) {
        anchors.add(id);
      }
    }
    if (changed.size > limit) return null;
  }
  // Without an anchor no topic was added, removed or moved, so the record's order is the same.
  const pivot = anchors.size === 0 ? null : branchOf(prev, next, anchors);
  if (anchors.size > 0 && pivot === null) return null;
  return gather ? { changed, pivot } : { changed, pivot, all: true };
}

/**
 * The anchor that every other anchor lies below, when there is one and its own parent is the same
 * in both documents; null otherwise. Anchors are few, and the walks go up from them.
 */
function branchOf(prev: MapDocument, next: MapDocument, anchors: ReadonlySet<string>): string | null {
  let pivot: string | null = null;
  let pivotDepth = Infinity;
  for (const id of anchors) {
    const depth = depthOf(next, id);
    if (depth !== null && depth < pivotDepth) {
      pivot = id;
      pivotDepth = depth;
    }
  }
  if (pivot === null || !Object.hasOwn(prev.nodes, pivot)) return null;
  if (parentIdOf(prev.nodes[pivot]) !== parentIdOf(next.nodes[pivot])) return null;
  for (const id of anchors) {
    if (id === pivot) continue;
    // An anchor that only one document has (the parent of a removed topic, removed too) is
    // looked for in that one.
    const doc = Object.hasOwn(next.nodes, id) ? next : prev;
    if (!isBelow(doc, id, pivot)) return null;
  }
  return pivot;
}

/** Steps from `id` up to a topic without a parent; null for a missing topic or a loop. */
function depthOf(doc: MapDocument, id: string): number | null {
  let node: MapNode | undefined = Object.hasOwn(doc.nodes, id) ? doc.nodes[id] : undefined;
  const bound = recordKeys(doc.nodes).length;
  for (let depth = 0; node != null && depth <= bound; depth++) {
    const parentId = parentIdOf(node);
    if (parentId === null) return depth;
    node = Object.hasOwn(doc.nodes, parentId) ? doc.nodes[parentId] : undefined;
  }
  return null;
}

/** Whether `ancestor` lies on the parent chain above `id` (walked at most as many steps as topics). */
function isBelow(doc: MapDocument, id: string, ancestor: string): boolean {
  let node: MapNode | undefined = Object.hasOwn(doc.nodes, id) ? doc.nodes[id] : undefined;
  const bound = recordKeys(doc.nodes).length;
  for (let steps = 0; node != null && steps <= bound; steps++) {
    const parentId = parentIdOf(node);
    if (parentId === null) return false;
    if (parentId === ancestor) return true;
    node = Object.hasOwn(doc.nodes, parentId) ? doc.nodes[parentId] : undefined;
  }
  return false;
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

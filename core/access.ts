// Reading topics out of a document that may be broken (read from a file that is trusted beyond
// `nodes` only). Lookups go through own keys, so an id such as "constructor" never finds an
// inherited member, and every accessor answers something sensible for a missing field.
import type { MapDocument, MapNode } from "./model";

/** True for a string that is not empty: empty strings count as absent everywhere. */
export function isPresent(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** The topic stored under `id`, or undefined when there is none (or the entry is not a record). */
export function getNode(doc: MapDocument, id: unknown): MapNode | undefined {
  return topicIn(doc.nodes, id);
}

/** The topic filed under `id` in a `nodes` record, or undefined (see `getNode`). */
export function topicIn(nodes: unknown, id: unknown): MapNode | undefined {
  if (typeof nodes !== "object" || nodes === null || typeof id !== "string") return undefined;
  const node = (nodes as Record<string, unknown>)[id];
  if (typeof node !== "object" || node === null || Array.isArray(node)) return undefined;
  // One lookup serves the common case; only names that Object.prototype also answers ("__proto__",
  // "constructor" and the like) need the slower check that the member is the record's own.
  if (id in Object.prototype && !Object.hasOwn(nodes, id)) return undefined;
  return node as MapNode;
}

/** The root topic, or undefined when `rootId` names no topic. */
export function getRoot(doc: MapDocument): MapNode | undefined {
  return getNode(doc, doc.rootId);
}

/** A topic's children as listed, or an empty list when `childIds` is missing or not a list. */
export function childIdsOf(node: MapNode | undefined): readonly string[] {
  const ids = node?.childIds as unknown;
  return Array.isArray(ids) ? ids : [];
}

/** A topic's parent id, or null when it has none ("" and non-strings count as none). */
export function parentIdOf(node: MapNode | undefined): string | null {
  const parent = node?.parentId as unknown;
  return isPresent(parent) ? parent : null;
}

/** Every topic id in the order the topics were added (own keys only). */
export function nodeIds(doc: MapDocument): string[] {
  const nodes = doc.nodes as unknown;
  return typeof nodes === "object" && nodes !== null ? Object.keys(nodes) : [];
}

// A memo keyed weakly by the identity of a `nodes` record. Documents are values, so a record
// never gains or loses a member once built: its key list stays true for as long as it lives.
// Enumerating a record of thousands of topics means sorting them by insertion order, which an
// edit would otherwise pay several times over (the operation's copy, the layout, the undo entry).
const keyMemo = new WeakMap<object, readonly string[]>();

/** The own keys of a `nodes` record in insertion order; the list must not be changed. */
export function recordKeys(record: object): readonly string[] {
  let keys = keyMemo.get(record);
  if (keys === undefined) keyMemo.set(record, (keys = Object.keys(record)));
  return keys;
}

/** Records the key list of a record just built, so that `recordKeys` need not enumerate it. */
export function rememberKeys(record: object, keys: readonly string[]): void {
  keyMemo.set(record, keys);
}

// How a `nodes` record was made from an older one: the same members except the listed ids, which
// it replaced, added or removed. Edits, layout and undo build each new record from the current one
// by changing a handful of topics, so the views' derived lists can look at those topics alone
// instead of comparing every topic of a large map. An entry holds its base weakly, so that a
// record never keeps its predecessors alive; once a base is gone, the records made from it are
// compared the long way.
interface RecordChange {
  readonly base: WeakRef<object>;
  readonly ids: string[];
  /**
   * Further ids whose topics the record holds as copies of the base's with a new position alone,
   * as a layout makes them: they keep their place in the tree.
   */
  moved?: string[];
}

function idCount(entry: RecordChange): number {
  return entry.ids.length + (entry.moved?.length ?? 0);
}

function allIds(entry: RecordChange): string[] {
  return entry.moved === undefined || entry.moved.length === 0 ? entry.ids : entry.ids.concat(entry.moved);
}
// A record's entries: how it was made from the record before it, and possibly how it differs from
// an older one that readers also compare it with (a drag's moves from the map at the press).
const changeMemo = new WeakMap<object, RecordChange[]>();
/** Past this many ids a list is dropped: comparing the records costs no more than the list. */
const MAX_CHANGE_IDS = 1 << 16;
/** How many records back `changedIdsSince` follows the bases. */
const MAX_HOPS = 8;

/**
 * Records that `record` holds the members of `base` except `ids` (replaced, added or removed).
 * With `record` = `base`, a record written in place after it was built (the layout moving the
 * topics of a record an edit has just made), the ids join what is known of it already. `moves`
 * says that the ids name topics only moved: copies of the record's topics with a new position.
 */
export function rememberChange(record: object, base: object, ids: Iterable<string>, moves = false): void {
  if (record === base) {
    const own = changeMemo.get(record);
    if (own === undefined) return; // nothing is known about the record: it stays unknown
    const list = [...ids];
    const kept = own.filter((entry) => {
      const into = moves ? (entry.moved ??= []) : entry.ids;
      for (const id of list) into.push(id);
      return idCount(entry) <= MAX_CHANGE_IDS;
    });
    if (kept.length > 0) changeMemo.set(record, kept);
    else changeMemo.delete(record);
    return;
  }
  const list = [...ids];
  const entry: RecordChange = moves ? { base: new WeakRef(base), ids: [], moved: list } : { base: new WeakRef(base), ids: list };
  if (list.length <= MAX_CHANGE_IDS) changeMemo.set(record, [entry]);
  else changeMemo.delete(record);
}

/**
 * How the record `b` was made from `a` directly, or `a` from `b`: the ids replaced, added or
 * removed, and apart from those the ids of topics only moved (see `rememberChange`). Null when no
 * such entry is known. The lists must not be changed.
 */
export function directChange(a: object, b: object): { replaced: readonly string[]; moved: readonly string[] } | null {
  for (const [record, base] of [[b, a], [a, b]]) {
    for (const entry of changeMemo.get(record) ?? []) {
      if (entry.base.deref() === base) return { replaced: entry.ids, moved: entry.moved ?? [] };
    }
  }
  return null;
}

/**
 * Records, besides what `rememberChange` said, that `record` also holds the members of the older
 * record `base` except `ids`. Readers comparing with `base` then need no walk through the records
 * in between, which may be gone.
 */
export function rememberChangeAlso(record: object, base: object, ids: Iterable<string>): void {
  const own = changeMemo.get(record);
  const list = [...ids];
  if (own === undefined || list.length > MAX_CHANGE_IDS) return;
  own.push({ base: new WeakRef(base), ids: list });
}

/**
 * The ids whose members may differ between `prev` and `next` (replaced, added or removed), when
 * `next` is known to have been made from `prev`, directly or through a few records in between;
 * null when it is not known. The list never leaves out an id that differs; it may name ids whose
 * members are the same, and repeat ids. A caller that has no use for more than `limit` ids (counted
 * with their repeats) gets null past that many, before they are gathered.
 */
export function changedIdsSince(prev: object, next: object, limit = MAX_CHANGE_IDS): readonly string[] | null {
  if (prev === next) return [];
  const most = Math.min(limit, MAX_CHANGE_IDS);
  let record = next;
  let lists: string[][] | null = null;
  let total = 0;
  for (let hop = 0; hop < MAX_HOPS; hop++) {
    const entries = changeMemo.get(record);
    if (entries === undefined) return null;
    for (const entry of entries) {
      if (entry.base.deref() !== prev) continue;
      if (total + idCount(entry) > most) return null;
      return lists === null ? allIds(entry) : lists.concat([allIds(entry)]).flat();
    }
    // Otherwise the walk goes on through the record it was made from.
    const entry = entries[0];
    total += idCount(entry);
    if (total > most) return null;
    const base = entry.base.deref();
    if (base === undefined) return null;
    (lists ??= []).push(allIds(entry));
    record = base;
  }
  return null;
}

/**
 * `changedIdsSince` for two records either of which may have been made from the other: undo hands
 * back an older record itself, and then the newer one knows what it changed. The ids that differ
 * are the same either way round.
 */
export function changedIdsBetween(a: object, b: object, limit = MAX_CHANGE_IDS): readonly string[] | null {
  return changedIdsSince(a, b, limit) ?? changedIdsSince(b, a, limit);
}

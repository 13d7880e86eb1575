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
  const nodes = doc.nodes as unknown;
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

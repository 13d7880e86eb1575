// Walks over the topic tree. Every walk keeps a visited set, so a document with a cycle in
// `childIds` or a topic listed under two parents is walked once per topic and never hangs.
import { childIdsOf, getNode, parentIdOf } from "./access";
import type { MapDocument, MapNode } from "./model";

/** The given id, then every id reached through `childIds` below it, depth-first; each id once. */
export function subtreeIds(doc: MapDocument, id: string): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  const stack = [id];
  while (stack.length > 0) {
    const current = stack.pop()!;
    if (seen.has(current)) continue;
    seen.add(current);
    out.push(current);
    const children = childIdsOf(getNode(doc, current));
    for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
  }
  return out;
}

/** Deep copies of the topic and everything below it, keyed by id; ids and links unchanged. */
export function cloneSubtree(doc: MapDocument, id: string): Record<string, MapNode> {
  const out: Record<string, MapNode> = {};
  for (const current of subtreeIds(doc, id)) {
    const node = getNode(doc, current);
    if (node) setOwn(out, current, deepCopy(node));
  }
  return out;
}

/** True when `ancestorId` lies on the `parentId` chain above `id` (a topic is not its own ancestor). */
export function isAncestor(doc: MapDocument, ancestorId: string, id: string): boolean {
  const seen = new Set<string>([id]);
  let parent = parentIdOf(getNode(doc, id));
  while (parent !== null) {
    if (parent === ancestorId) return true;
    if (seen.has(parent)) return false;
    seen.add(parent);
    parent = parentIdOf(getNode(doc, parent));
  }
  return false;
}

/**
 * The ids of `ids` that name topics and have no ancestor in `ids`, in the given order and each
 * once: [child, parent] gives [parent].
 */
export function topLevelIds(doc: MapDocument, ids: readonly string[]): string[] {
  const wanted = new Set(ids);
  // Whether a topic has an ancestor in `wanted`, shared along the chains already walked, so a
  // long selection in a deep tree costs one walk per topic rather than one per topic and level.
  const known = new Map<string, boolean>();
  const out: string[] = [];
  const kept = new Set<string>();
  for (const id of ids) {
    if (kept.has(id) || !getNode(doc, id)) continue;
    if (hasAncestorIn(doc, id, wanted, known)) continue;
    kept.add(id);
    out.push(id);
  }
  return out;
}

function hasAncestorIn(doc: MapDocument, id: string, set: ReadonlySet<string>, known: Map<string, boolean>): boolean {
  const path = [id];
  const onPath = new Set<string>(path);
  let answer = false;
  let parent = parentIdOf(getNode(doc, id));
  while (parent !== null) {
    // A parentId cycle ends the walk; its answer depends on where the walk began, so it is not
    // shared.
    if (onPath.has(parent)) return false;
    if (set.has(parent)) {
      answer = true;
      break;
    }
    const memo = known.get(parent);
    if (memo !== undefined) {
      answer = memo;
      break;
    }
    onPath.add(parent);
    path.push(parent);
    parent = parentIdOf(getNode(doc, parent));
  }
  for (const step of path) known.set(step, answer);
  return answer;
}

/** Copies plain data (records, lists, primitives) so that the copy shares nothing. */
export function deepCopy<T>(value: T): T {
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) return value.map(deepCopy) as T;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value)) setOwn(out, key, deepCopy((value as Record<string, unknown>)[key]));
  return out as T;
}

/** Assigns an own member even when the key is "__proto__", which plain assignment would not. */
export function setOwn<T>(target: Record<string, T>, key: string, value: T): void {
  if (key === "__proto__") {
    Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });
  } else {
    target[key] = value;
  }
}

// Copies of a topic that differ from it only in position share one look key. Layout, drags and
// undo replace the record of every topic they move, and measurements memoised on the record
// itself would then be taken again for thousands of topics whose size did not change; memoised
// on the look key instead, they survive those copies.
import type { MapNode } from "./model";

// Held weakly both ways: a key lives as long as some record that uses it.
const keys = new WeakMap<MapNode, object>();

/** The key that every position-only copy of `node` shares (the first record itself). */
export function lookKey(node: MapNode): object {
  return keys.get(node) ?? node;
}

/**
 * Records that `copy` differs from `source` in its position alone, so it looks up what was
 * memoised for `source`. Only the position may differ: any other change needs a key of its own.
 */
export function samePositionCopy(copy: MapNode, source: MapNode): MapNode {
  keys.set(copy, lookKey(source));
  return copy;
}

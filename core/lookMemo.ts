// Memos of what a topic's look decides (its measured size, its height bound), kept by topic id
// and checked against the fields that make up the look. Layout, drags and undo replace the record
// of every topic they move; a memo kept on the record itself would measure all of those again
// although only their positions changed.
import type { MapNode } from "./model";

/** Whether two records of a topic have the same look: every field that sizes its box. */
export function sameLook(a: MapNode, b: MapNode): boolean {
  return (
    a.text === b.text && a.fontSize === b.fontSize && a.fontFamily === b.fontFamily && a.subtitle === b.subtitle &&
    a.icon === b.icon && a.link === b.link && a.note === b.note && a.imageData === b.imageData &&
    a.imageWidth === b.imageWidth && a.imageHeight === b.imageHeight
  );
}

export interface LookMemo<T> {
  /** What was stored for a record of this topic with the same look, if anything. */
  get(node: MapNode): T | undefined;
  set(node: MapNode, value: T): void;
}

/**
 * A memo by topic id and look. It holds one entry per topic id; past `capacity` ids (topics of
 * many maps, or of one map edited for a long time) it starts over.
 */
export function createLookMemo<T>(capacity = 200_000): LookMemo<T> {
  let entries = new Map<string, { node: MapNode; value: T }>();
  return {
    get(node) {
      const entry = entries.get(node.id);
      if (entry === undefined) return undefined;
      if (entry.node === node) return entry.value;
      if (!sameLook(entry.node, node)) return undefined;
      // The newest record is the one asked about next time: it is then found by identity alone.
      entry.node = node;
      return entry.value;
    },
    set(node, value) {
      if (entries.size >= capacity && !entries.has(node.id)) entries = new Map();
      entries.set(node.id, { node, value });
    },
  };
}

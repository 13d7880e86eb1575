// Small documents for tests and benchmarks, built the way the editor builds them.
import { createDocument, NEW_TOPIC_ATTRIBUTES, type MapDocument, type MapNode } from "./model";

/**
 * A new document whose tree is given as parent id → child ids; every topic but the root is a
 * "New Topic" at (0, 0). `extra` adds or overrides fields per topic id (the root included).
 */
export function buildDocument(
  tree: Record<string, string[]>,
  extra: Record<string, Partial<MapNode> & Record<string, unknown>> = {},
  doc: Partial<MapDocument> = {},
): MapDocument {
  const base = createDocument();
  const nodes: Record<string, MapNode> = { root: { ...base.nodes.root, childIds: tree.root ?? [] } };
  const parents = new Map<string, string>();
  for (const [parent, children] of Object.entries(tree)) for (const child of children) parents.set(child, parent);
  for (const [id, parent] of parents) {
    nodes[id] = {
      id,
      text: "New Topic",
      color: 4278221567,
      position: { dx: 0, dy: 0 },
      parentId: parent,
      childIds: tree[id] ?? [],
      ...NEW_TOPIC_ATTRIBUTES,
      shape: "rounded-rectangle",
    };
  }
  for (const [id, fields] of Object.entries(extra)) nodes[id] = { ...(nodes[id] ?? { id }), ...fields } as MapNode;
  return { ...base, ...doc, nodes };
}

/** The document with the topic `id` removed from `nodes` and nothing else changed. */
export function withoutTopic(doc: MapDocument, id: string): MapDocument {
  const { [id]: _gone, ...nodes } = doc.nodes;
  return { ...doc, nodes };
}

/** Freezes a value and everything inside it, so that an in-place change throws in a test. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  }
  return value;
}

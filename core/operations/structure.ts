// Adding and deleting topics.
import { childIdsOf, getNode, parentIdOf, recordKeys, rememberChange, rememberKeys } from "../access";
import { copyRecord } from "../layout";
import type { MapDocument, MapNode } from "../model";
import { sanitizeRelationships } from "../links";
import { setOwn, subtreeIds, topLevelIds } from "../subtree";
import { freshId, newTopicText, NEW_TOPIC_ATTRIBUTES, relayoutFresh, replacing, withNodes, type Edit, type EditDeps, type EditView } from "./edit";

/** A new topic under the primary selection, at the end of its children, selected alone. */
export function addChild(view: EditView, deps: EditDeps): Edit | null {
  const doc = view.document;
  const parent = getNode(doc, view.primarySelection);
  if (!parent) return null;
  const id = freshId(doc, deps);
  const child = newTopic(id, deps, parent.color, offset(parent, 200, 0), parent.id, parent.shape);
  const updatedParent: MapNode = { ...parent, childIds: [...childIdsOf(parent), id] };
  return { document: relayoutFresh(withNodes(doc, [updatedParent, child]), deps, doc), select: [id], derivation: replacing(doc, [parent.id, id]) };
}

/** A new topic directly after the primary selection among its parent's children. */
export function addSibling(view: EditView, deps: EditDeps): Edit | null {
  const doc = view.document;
  const selected = getNode(doc, view.primarySelection);
  if (!selected || selected.id === doc.rootId) return null;
  const parent = getNode(doc, parentIdOf(selected));
  if (!parent) return null;
  const id = freshId(doc, deps);
  const sibling = newTopic(id, deps, parent.color, offset(selected, 0, 60), parent.id, selected.shape || parent.shape);
  const childIds = [...childIdsOf(parent)];
  const at = childIds.indexOf(selected.id);
  childIds.splice(at < 0 ? childIds.length : at + 1, 0, id);
  return {
    document: relayoutFresh(withNodes(doc, [{ ...parent, childIds }, sibling]), deps, doc),
    select: [id],
    derivation: replacing(doc, [parent.id, id]),
  };
}

/**
 * Deletes the selected topics (the selection set, else the primary selection; never the root)
 * with their subtrees and the cross-links touching them. Selects the sibling that took the first
 * deleted topic's place, else the last remaining sibling, else the parent; the root for a
 * floating topic.
 */
export function deleteNode(view: EditView, deps: EditDeps): Edit | null {
  const doc = view.document;
  const isCandidate = (id: string | null): id is string => id !== null && id !== doc.rootId && getNode(doc, id) !== undefined;
  let candidates = view.selection.filter(isCandidate);
  if (candidates.length === 0 && isCandidate(view.primarySelection)) candidates = [view.primarySelection];
  const top = topLevelIds(doc, candidates).filter((id) => id !== doc.rootId);
  if (top.length === 0) return null;

  const removed = new Set<string>();
  for (const id of top) for (const sub of subtreeIds(doc, id)) removed.add(sub);
  removed.delete(doc.rootId);
  const topSet = new Set(top);
  // The record copied whole, then the deleted topics taken out and the lists that name them
  // written again: the engine's fastest copy beats putting thousands of kept topics in one by one.
  const nodes = copyRecord(doc.nodes);
  const kept: string[] = [];
  const replaced = new Set<string>();
  for (const id of recordKeys(doc.nodes)) {
    if (removed.has(id)) {
      delete nodes[id];
      continue;
    }
    kept.push(id);
    const node = doc.nodes[id];
    const children = childIdsOf(node);
    if (children.some((c) => topSet.has(c))) {
      replaced.add(id);
      setOwn(nodes, id, { ...node, childIds: children.filter((c) => !topSet.has(c)) });
    }
  }
  rememberKeys(nodes, kept);
  rememberChange(nodes, doc.nodes, [...removed, ...replaced]);
  const next = sanitizeRelationships({ ...doc, nodes });
  return { document: relayoutFresh(next, deps, doc), select: [nextSelection(doc, top[0], removed)], derivation: { base: doc.nodes, replaced } };
}

function nextSelection(doc: MapDocument, first: string, removed: ReadonlySet<string>): string {
  const parentId = parentIdOf(getNode(doc, first));
  const parent = getNode(doc, parentId);
  if (!parent || removed.has(parent.id)) return doc.rootId;
  const before = childIdsOf(parent);
  const remaining = before.filter((id) => !removed.has(id));
  if (remaining.length === 0) return parent.id;
  const index = Math.max(0, before.indexOf(first));
  return remaining[Math.min(index, remaining.length - 1)];
}

function newTopic(id: string, deps: EditDeps, color: number, position: MapNode["position"], parentId: string, shape: string | undefined): MapNode {
  return {
    id,
    text: newTopicText(deps),
    color,
    position,
    parentId,
    childIds: [],
    ...NEW_TOPIC_ATTRIBUTES,
    shape: shape || "rounded-rectangle",
  };
}

function offset(node: MapNode, x: number, y: number): MapNode["position"] {
  return { dx: (node.position?.dx ?? 0) + x, dy: (node.position?.dy ?? 0) + y };
}

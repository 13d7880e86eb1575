// The subtree clipboard: copies of whole branches, one per workspace and shared by its tabs.
// Paste reads only these copies, never the system clipboard.
import { childIdsOf, getNode, rememberChange } from "./access";
import type { MapNode } from "./model";
import { freshId, relayoutFresh, replacing, type Edit, type EditDeps, type EditView } from "./operations/edit";
import { deleteNode } from "./operations/structure";
import { cloneSubtree, deepCopy, setOwn, topLevelIds } from "./subtree";

export interface SubtreeClipboard {
  /** Copies of the copied topics and all their descendants, by their ids in the map. */
  readonly nodes: Readonly<Record<string, MapNode>>;
  /** The copied branches' top topics, in selection order. */
  readonly roots: readonly string[];
}

export const EMPTY_CLIPBOARD: SubtreeClipboard = { nodes: {}, roots: [] };

/** A copy of the selected branches and their plain text, or null when nothing is selected. */
export function copy(view: EditView): { clipboard: SubtreeClipboard; text: string } | null {
  const doc = view.document;
  const candidates = view.selection.length > 0 ? view.selection : view.primarySelection !== null ? [view.primarySelection] : [];
  const roots = topLevelIds(doc, candidates);
  if (roots.length === 0) return null;
  const nodes: Record<string, MapNode> = {};
  for (const root of roots) {
    const branch = cloneSubtree(doc, root);
    for (const id of Object.keys(branch)) setOwn(nodes, id, branch[id]);
  }
  const text = roots.map((root) => clipboardText(nodes, root)).join("\n");
  return { clipboard: { nodes, roots }, text };
}

/**
 * One branch as indented plain text: each line of a topic's title prefixed by two blanks per
 * level, children in order. A with children B (child C) and D gives "A\n  B\n    C\n  D".
 */
export function clipboardText(nodes: Readonly<Record<string, MapNode>>, rootId: string): string {
  const lines: string[] = [];
  const seen = new Set<string>();
  const stack: Array<[string, number]> = [[rootId, 0]];
  while (stack.length > 0) {
    const [id, depth] = stack.pop()!;
    if (seen.has(id)) continue;
    seen.add(id);
    const node = Object.hasOwn(nodes, id) ? nodes[id] : undefined;
    const indent = "  ".repeat(depth);
    const text = typeof node?.text === "string" ? node.text : "";
    for (const line of text.split("\n")) lines.push(indent + line);
    const children = childIdsOf(node).filter((c) => Object.hasOwn(nodes, c));
    for (let i = children.length - 1; i >= 0; i--) stack.push([children[i], depth + 1]);
  }
  return lines.join("\n");
}

/** Copy, then delete the selection as it stands; nothing when the primary selection is the root or missing. */
export function cut(view: EditView, deps: EditDeps): { clipboard: SubtreeClipboard; text: string; edit: Edit | null } | null {
  if (view.primarySelection === null || view.primarySelection === view.document.rootId) return null;
  if (!getNode(view.document, view.primarySelection)) return null;
  const copied = copy(view);
  if (!copied) return null;
  return { ...copied, edit: deleteNode(view, deps) };
}

/**
 * Fresh copies of the clipboard's branches appended under the primary selection, moved by
 * (30, 30), laid out and selected (the first new branch primary). Relationships are not copied.
 */
export function paste(view: EditView, clipboard: SubtreeClipboard, deps: EditDeps): Edit | null {
  const doc = view.document;
  const target = getNode(doc, view.primarySelection);
  if (!target || clipboard.roots.length === 0 || Object.keys(clipboard.nodes).length === 0) return null;

  const issued = new Set<string>();
  const newIds = new Map<string, string>();
  for (const id of Object.keys(clipboard.nodes)) newIds.set(id, freshId(doc, deps, issued));
  const roots = new Set(clipboard.roots);
  const nodes: Record<string, MapNode> = { ...doc.nodes };
  for (const [oldId, id] of newIds) {
    // Each paste gets copies of its own, so the stored branch never shares records with a map.
    const copy = clipboard.nodes[oldId];
    const oldParent = copy.parentId;
    const parentId = roots.has(oldId) || oldParent === null || !newIds.has(oldParent) ? target.id : newIds.get(oldParent)!;
    const childIds = childIdsOf(copy).filter((c) => newIds.has(c)).map((c) => newIds.get(c)!);
    const position = { dx: (copy.position?.dx ?? 0) + 30, dy: (copy.position?.dy ?? 0) + 30 };
    setOwn(nodes, id, { ...deepCopy(copy), id, parentId, childIds, position });
  }
  const pastedRoots = clipboard.roots.filter((r) => newIds.has(r)).map((r) => newIds.get(r)!);
  setOwn(nodes, target.id, { ...target, childIds: [...childIdsOf(target), ...pastedRoots] });
  const changed = [target.id, ...newIds.values()];
  rememberChange(nodes, doc.nodes, changed);
  // The record was built here, so the layout may move topics within it.
  return { document: relayoutFresh({ ...doc, nodes }, deps, doc), select: pastedRoots, derivation: replacing(doc, changed) };
}

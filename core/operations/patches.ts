// Field patches of topics and of the document, edited text, and collapsing.
import { getNode, recordKeys, rememberKeys } from "../access";
import { shareLayout } from "../layoutCache";
import type { MapDocument, MapNode } from "../model";
import { setOwn } from "../subtree";
import { newTopicText, relayout, relayoutFresh, replacing, withNodes, type Edit, type EditDeps, type EditView } from "./edit";

/** A set of topic fields to overwrite; a null value is stored as null. */
export type NodePatch = Partial<{ [K in keyof MapNode]: MapNode[K] | null }> & Record<string, unknown>;
/** A set of document-level fields to overwrite. */
export type FilePatch = Partial<Omit<MapDocument, "nodes">> & Record<string, unknown>;

/** Topic fields whose change alters a topic's size, so the map is laid out again. */
export const LAYOUT_AFFECTING_FIELDS = [
  "text", "fontSize", "fontFamily", "subtitle", "icon", "isCollapsed",
  "imageData", "imageWidth", "imageHeight", "link", "note",
] as const;

const FILE_LAYOUT_FIELDS = ["nodeSpacingH", "nodeSpacingV", "layout"] as const;

/** True when the patch names a layout-affecting field, whatever its value. */
export function affectsLayout(patch: object): boolean {
  return LAYOUT_AFFECTING_FIELDS.some((field) => Object.hasOwn(patch, field));
}

/** Overwrites the patch's fields on one topic; lays out when the patch affects size. */
export function updateNode(view: EditView, id: string, patch: NodePatch, deps: EditDeps): Edit | null {
  const node = getNode(view.document, id);
  if (!node) return null;
  const next = withNodes(view.document, [patched(node, patch)]);
  return { document: affectsLayout(patch) ? relayoutFresh(next, deps, view.document) : keepingLayout(next, view.document, patch), derivation: replacing(view.document, [id]) };
}

/** Overwrites the patch's fields on every topic, root and floating topics included. */
export function updateAllNodes(view: EditView, patch: NodePatch, deps: EditDeps): Edit {
  const next = mapNodes(view.document, (node) => patched(node, patch));
  return { document: affectsLayout(patch) ? relayoutFresh(next, deps) : keepingLayout(next, view.document, patch) };
}

// A patch of fields that neither size nor place a topic (colours, shadow, shape) leaves the layout
// as it was, and the layout of the document before serves the next edit and its undo.
function keepingLayout(next: MapDocument, before: MapDocument, patch: NodePatch): MapDocument {
  const placing = Object.hasOwn(patch, "position") || Object.hasOwn(patch, "parentId") || Object.hasOwn(patch, "childIds") || Object.hasOwn(patch, "id");
  if (!placing) shareLayout(next.nodes, before.nodes);
  return next;
}

/** Overwrites document-level fields; spacing or layout changes lay the map out with the patched layout. */
export function updateFile(view: EditView, patch: FilePatch, deps: EditDeps): Edit {
  const next = patched(view.document, patch);
  const layout = FILE_LAYOUT_FIELDS.some((field) => Object.hasOwn(patch, field));
  return { document: layout ? relayout(next, deps, next.layout) : next, derivation: replacing(view.document, []) };
}

/**
 * Stores an edit box's text with trailing white space removed (leading kept); a blank text
 * becomes the `newTopic` text. Commits also when the text is unchanged.
 */
export function commitEditedText(view: EditView, id: string, text: string, deps: EditDeps): Edit | null {
  const trimmed = text.trimEnd();
  return updateNode(view, id, { text: trimmed === "" ? newTopicText(deps) : trimmed }, deps);
}

/** Flips one topic's `isCollapsed`, laying the map out again. */
export function toggleCollapse(view: EditView, id: string, deps: EditDeps): Edit | null {
  const node = getNode(view.document, id);
  if (!node) return null;
  return updateNode(view, id, { isCollapsed: !node.isCollapsed }, deps);
}

/** Every topic collapsed, leaves included, except the root; no layout. */
export function collapseAll(view: EditView): Edit {
  const rootId = view.document.rootId;
  return { document: mapNodes(view.document, (node, id) => ({ ...node, isCollapsed: id !== rootId })) };
}

/** Every topic expanded; no layout. */
export function expandAll(view: EditView): Edit {
  return { document: mapNodes(view.document, (node) => ({ ...node, isCollapsed: false })) };
}

function patched<T extends object>(record: T, patch: object): T {
  const out = { ...record } as Record<string, unknown>;
  for (const key of Object.keys(patch)) setOwn(out, key, (patch as Record<string, unknown>)[key]);
  return out as T;
}

function mapNodes(doc: MapDocument, change: (node: MapNode, id: string) => MapNode): MapDocument {
  const nodes: Record<string, MapNode> = {};
  const keys = recordKeys(doc.nodes);
  for (const id of keys) {
    const node = getNode(doc, id);
    setOwn(nodes, id, node ? change(node, id) : doc.nodes[id]);
  }
  rememberKeys(nodes, keys);
  return { ...doc, nodes };
}

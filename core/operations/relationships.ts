// Cross-links between selected topics.
import { getNode } from "../access";
import { RELATIONSHIP_COLOR, type Relationship } from "../model";
import { freshId, type Edit, type EditDeps, type EditView } from "./edit";

/**
 * With exactly two topics selected, links the primary selection (or else the first selected)
 * to the other one, unless that link already exists; the reverse link does not count.
 */
export function addRelationship(view: EditView, deps: EditDeps): Edit | null {
  const doc = view.document;
  if (view.selection.length !== 2) return null;
  const [first, second] = view.selection;
  const fromId = view.primarySelection === second ? second : first;
  const toId = fromId === first ? second : first;
  // A link between a topic and itself, or to a topic that is gone, would be dropped by the
  // commit's clean-up (or drawn as nothing); it is not created.
  if (fromId === toId || !getNode(doc, fromId) || !getNode(doc, toId)) return null;
  if (doc.relationships.some((r) => r.fromId === fromId && r.toId === toId)) return null;
  const relationship: Relationship = { id: freshId(doc, deps), fromId, toId, color: RELATIONSHIP_COLOR, label: null };
  return { document: { ...doc, relationships: [...doc.relationships, relationship] } };
}

/** Removes every cross-link that starts or ends at a selected topic; commits only when one went. */
export function removeRelationshipsForSelection(view: EditView): Edit | null {
  if (view.selection.length === 0) return null;
  const selected = new Set(view.selection);
  const kept = view.document.relationships.filter((r) => !selected.has(r.fromId) && !selected.has(r.toId));
  if (kept.length === view.document.relationships.length) return null;
  return { document: { ...view.document, relationships: kept } };
}

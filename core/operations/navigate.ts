// Moving the selection along the tree with the arrow keys.
import { childIdsOf, getNode, parentIdOf } from "../access";
import type { Edit, EditView } from "./edit";

export type Direction = "left" | "right" | "up" | "down";

/**
 * Selects the parent (left), the first child (right, also a hidden one) or the previous / next
 * sibling (up / down, no wrap-around), starting from the primary selection or else the root.
 * Directions follow the tree, not the screen. Nothing is committed.
 */
export function navigate(view: EditView, direction: Direction): Edit | null {
  const doc = view.document;
  const start = getNode(doc, view.primarySelection) ?? getNode(doc, doc.rootId);
  if (!start) return null;
  const parent = start.id === doc.rootId ? undefined : getNode(doc, parentIdOf(start));
  let target: string | undefined;
  if (direction === "left") {
    target = parent?.id;
  } else if (direction === "right") {
    const first = childIdsOf(start)[0];
    target = getNode(doc, first) ? first : undefined;
  } else if (parent) {
    const siblings = childIdsOf(parent).filter((id) => getNode(doc, id) !== undefined);
    const index = siblings.indexOf(start.id);
    target = index < 0 ? undefined : siblings[direction === "up" ? index - 1 : index + 1];
  }
  return target === undefined ? null : { select: [target] };
}

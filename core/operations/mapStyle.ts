// Choosing the map's layout and edge style.
import { relayout, replacing, type Edit, type EditDeps, type EditView } from "./edit";

/** Lays the map out with layout `layoutId` (also the current one) and asks the view to recentre. */
export function applyLayout(view: EditView, layoutId: number, deps: EditDeps): Edit {
  return { document: relayout(view.document, deps, layoutId), recentre: true, derivation: replacing(view.document, []) };
}

/** Sets the edge style; no layout. */
export function setEdgeStyle(view: EditView, edgeStyle: number): Edit {
  return { document: { ...view.document, edgeStyle } };
}

// Which topics, edges and cross-links lie in or near the canvas area. The drawing renders only
// those, so a map of 50,000 topics costs what its visible part costs. Nothing visible may go
// missing, so every test here errs on the side of drawing too much: topic extents are generous
// upper bounds of the laid-out box, and a curve is kept when the box that contains it (its end
// points and control points) meets the window.

import { childIdsOf, isPresent, type MapDocument, type MapNode } from "../core/model";
import { RELATIONSHIP_BOW, relationshipStrokeWidth } from "./relationshipPath";
import type { ViewTransform } from "./view";

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Half the widest a box can be (320), plus a collapsed control with a long count beside it. */
const HALF_WIDTH = 160 + 14 + 80;
/** Content width of the widest box, which decides where text wraps at the latest. */
const CONTENT_WIDTH = 320 - 28;

function wrappedLines(text: string, fontSize: number): number {
  let lines = 0;
  for (const line of text.split("\n")) {
    // A full-width character is about one em wide; Latin text is narrower, so this over-counts.
    lines += Math.max(1, Math.ceil((line.length * fontSize) / CONTENT_WIDTH));
  }
  return lines;
}

/** An upper bound of half a topic box's height in canvas units, generous by design. */
export function halfHeightBound(node: MapNode): number {
  const f = node.fontSize || 14;
  let h = 16 + 10 + 1.5 * f * wrappedLines(node.text ?? "", f);
  if (isPresent(node.subtitle)) h += 4 + 1.5 * 11 * wrappedLines(node.subtitle, 11);
  if (isPresent(node.link)) h += 4 + 16;
  if (isPresent(node.imageData)) h += 6 + 200;
  if (isPresent(node.note)) h += 6 + 14 * wrappedLines(node.note, 10);
  return h * 0.75 + 12;
}

/** The canvas area in canvas units, widened by `margin` times its size on every side. */
export function viewWindow(view: ViewTransform, width: number, height: number, margin: number): Rect {
  const w = width / view.zoom;
  const h = height / view.zoom;
  const left = -view.offset.x;
  const top = -view.offset.y;
  return { left: left - w * margin, top: top - h * margin, right: left + w * (1 + margin), bottom: top + h * (1 + margin) };
}

export function contains(outer: Rect, inner: Rect): boolean {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

function meets(r: Rect, left: number, top: number, right: number, bottom: number): boolean {
  return left <= r.right && right >= r.left && top <= r.bottom && bottom >= r.top;
}

export function topicInWindow(node: MapNode, r: Rect): boolean {
  const { dx, dy } = node.position;
  const hh = halfHeightBound(node);
  return meets(r, dx - HALF_WIDTH, dy - hh, dx + HALF_WIDTH, dy + hh);
}

/** A parent–child edge in every style stays inside the box of its two centres. */
export function edgeInWindow(x1: number, y1: number, x2: number, y2: number, pad: number, r: Rect): boolean {
  return meets(r, Math.min(x1, x2) - pad, Math.min(y1, y2) - pad, Math.max(x1, x2) + pad, Math.max(y1, y2) + pad);
}

/** A cross-link stays inside the box of its ends and control point; its arrowhead reaches 6 stroke widths past the end. */
export function relationshipInWindow(
  x1: number, y1: number, x2: number, y2: number, lineWidth: number, r: Rect,
): boolean {
  const pad = relationshipStrokeWidth(lineWidth) * 6;
  const cy = (y1 + y2) / 2 - RELATIONSHIP_BOW;
  return meets(r, Math.min(x1, x2) - pad, Math.min(y1, y2, cy) - pad, Math.max(x1, x2) + pad, Math.max(y1, y2) + pad);
}

export interface EdgeItem {
  key: string;
  parent: MapNode;
  child: MapNode;
}

/**
 * Parent–child edges to draw: for each visible, expanded parent in drawing order, each existing
 * child in order, except edges touching the dragged set, kept when they cross the window.
 */
export function edgesInWindow(
  doc: MapDocument, topics: readonly MapNode[], dragged: ReadonlySet<string> | null, r: Rect,
): EdgeItem[] {
  const pad = doc.lineWidth;
  const edges: EdgeItem[] = [];
  for (const parent of topics) {
    if (parent.isCollapsed) continue;
    if (dragged?.has(parent.id)) continue;
    const { dx: x1, dy: y1 } = parent.position;
    const childIds = childIdsOf(parent);
    for (let i = 0; i < childIds.length; i++) {
      const childId = childIds[i];
      if (!Object.hasOwn(doc.nodes, childId) || dragged?.has(childId)) continue;
      const child = doc.nodes[childId];
      if (edgeInWindow(x1, y1, child.position.dx, child.position.dy, pad, r)) {
        edges.push({ key: parent.id + "\u0000" + i, parent, child });
      }
    }
  }
  return edges;
}

// The window of canvas units that the canvas draws and the extents of what it may draw there. The
// drawing renders only what meets the window (cullIndex.ts finds it), so a map of 50,000 topics
// costs what its visible part costs. Nothing visible may go missing, so every extent here errs on
// the side of drawing too much: topic extents are generous upper bounds of the laid-out box, and a
// curve is kept when the box that contains it (its end points and control points) meets the window.

import { createLookMemo } from "../core/lookMemo";
import { type MapNode } from "../core/model";
import { isPresent } from "../core/access";
import type { ViewTransform } from "./view";

export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Half the widest a box can be (320), plus a collapsed control with a long count beside it. */
export const HALF_WIDTH = 160 + 14 + 80;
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

// Kept by the topic's look, so that the copies layout and drags make of moved topics find it.
const halfHeights = createLookMemo<number>();

/** An upper bound of half a topic box's height in canvas units, generous by design. */
export function halfHeightBound(node: MapNode): number {
  let bound = halfHeights.get(node);
  if (bound === undefined) {
    const f = node.fontSize || 14;
    let h = 16 + 10 + 1.5 * f * wrappedLines(node.text ?? "", f);
    if (isPresent(node.subtitle)) h += 4 + 1.5 * 11 * wrappedLines(node.subtitle, 11);
    if (isPresent(node.link)) h += 4 + 16;
    if (isPresent(node.imageData)) h += 6 + 200;
    if (isPresent(node.note)) h += 6 + 14 * wrappedLines(node.note, 10);
    bound = h * 0.75 + 12;
    halfHeights.set(node, bound);
  }
  return bound;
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

/** How far beyond the canvas area, in area sizes, the drawn part of the map reaches. */
export const CULL_MARGIN = 0.5;

/**
 * The window of canvas units to draw for a view: the previous window while the visible part stays
 * inside it and the window is not much larger than needed, so most pan and zoom frames only move
 * the transform; otherwise a fresh window reaching `CULL_MARGIN` beyond the area on every side.
 */
export function nextDrawnWindow(previous: Rect | null, view: ViewTransform, width: number, height: number): Rect {
  const visible = viewWindow(view, width, height, 0);
  const visibleWidth = visible.right - visible.left;
  if (previous && contains(previous, visible) && previous.right - previous.left <= 4 * (1 + 2 * CULL_MARGIN) * visibleWidth) {
    return previous;
  }
  return viewWindow(view, width, height, CULL_MARGIN);
}

export interface EdgeItem {
  key: string;
  parent: MapNode;
  child: MapNode;
}

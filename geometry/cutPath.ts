// Edges and cross-links that reach far beyond the drawn window are drawn only over the stretch
// that can show: the same curve, cut where it leaves the window for the last time, so the part on
// screen keeps its exact geometry. Drawing the whole of a curve that runs tens of thousands of
// units off screen costs the renderer in proportion to its length (a dashed one most of all: every
// dash is laid out), which made panning a large map crawl.
//
// A cut path starts further along the curve than the whole one; its dash offset is the length of
// the part left out, so the dashes on screen fall where they would on the whole curve.

import type { Rect } from "./culling";
import { EDGE_ORTHOGONAL, EDGE_STRAIGHT, edgePath } from "./edgePath";
import { relationshipPath, RELATIONSHIP_BOW } from "./relationshipPath";

export interface DrawnPath {
  d: string;
  /** Length of the curve left out before the drawn part; 0 when the start is drawn. */
  dashOffset: number;
  /** False when the end point was cut away (a cross-link then draws no arrowhead). */
  hasEnd: boolean;
}

type Point = readonly [number, number];

/**
 * A Bézier curve's control points as one flat list, x0, y0, x1, y1, …: the search below splits
 * curves thousands of times a frame while edits move cross-links, and a point per array cost more
 * in allocation than the arithmetic. Every value is computed as a list of points would give it.
 */
type Flat = number[];

const flatten = (points: readonly Point[]): Flat => points.flatMap((p) => [p[0], p[1]]);

/** Finer than this the search for the kept stretch of a curve does not go (a 1/4096 of it). */
const MAX_DEPTH = 12;

function boxOf(c: Flat): Rect {
  let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
  for (let i = 0; i < c.length; i += 2) {
    const x = c[i];
    const y = c[i + 1];
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  return { left, top, right, bottom };
}

const inside = (r: Rect, b: Rect) => b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom;
const meets = (r: Rect, b: Rect) => b.left <= r.right && b.right >= r.left && b.top <= r.bottom && b.bottom >= r.top;

/** Splits a Bézier curve (any degree) at t: the control points of both halves (de Casteljau). */
function split(c: Flat, t: number): [Flat, Flat] {
  const n = c.length;
  const left: Flat = new Array(n);
  const right: Flat = new Array(n);
  const w = c.slice();
  left[0] = w[0];
  left[1] = w[1];
  right[n - 2] = w[n - 2];
  right[n - 1] = w[n - 1];
  // Each pass replaces the first `level` points by the points between neighbours; its first
  // point continues the left half, its last one starts the right half further in.
  for (let level = n / 2 - 1, k = 2; level > 0; level--, k += 2) {
    for (let i = 0; i < 2 * level; i += 2) {
      w[i] = w[i] + (w[i + 2] - w[i]) * t;
      w[i + 1] = w[i + 1] + (w[i + 3] - w[i + 1]) * t;
    }
    left[k] = w[0];
    left[k + 1] = w[1];
    right[2 * level - 2] = w[2 * level - 2];
    right[2 * level - 1] = w[2 * level - 1];
  }
  return [left, right];
}

/** The control points of the curve between parameters t0 and t1. */
function section(c: Flat, t0: number, t1: number): Flat {
  let part = c;
  if (t1 < 1) part = split(part, t1)[0];
  if (t0 > 0) part = split(part, t0 / t1)[1];
  return part;
}

/**
 * The parameter span [t0, t1] of a Bézier curve from the first to the last piece of it that may
 * meet `r`, or null when no part does. A curve lies inside its control points' box, so a piece whose
 * box misses `r` is left out and one whose box lies inside is kept whole.
 */
export function keptSpan(points: readonly Point[], r: Rect): [number, number] | null {
  return keptSpanOf(flatten(points), r);
}

function keptSpanOf(c: Flat, r: Rect): [number, number] | null {
  let t0 = Infinity;
  let t1 = -Infinity;
  const visit = (part: Flat, a: number, b: number, depth: number) => {
    if (a >= t0 && b <= t1) return;
    const box = boxOf(part);
    if (!meets(r, box)) return;
    if (depth === MAX_DEPTH || inside(r, box)) {
      t0 = Math.min(t0, a);
      t1 = Math.max(t1, b);
      return;
    }
    const [left, right] = split(part, 0.5);
    const m = (a + b) / 2;
    visit(left, a, m, depth + 1);
    visit(right, m, b, depth + 1);
  };
  visit(c, 0, 1, 0);
  return t0 <= t1 ? [t0, t1] : null;
}

// Nodes and weights of 8-point Gauss–Legendre quadrature on [-1, 1].
const GAUSS_X = [-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
  0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363];
const GAUSS_W = [0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
  0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763];

/** The length of a Bézier curve (any degree) from its start to parameter t. */
export function curveLength(points: readonly Point[], t: number): number {
  return curveLengthOf(flatten(points), t);
}

function curveLengthOf(c: Flat, t: number): number {
  const n = c.length / 2 - 1;
  // The derivative is a curve of one degree less over the differences of the control points.
  const d: Flat = [];
  for (let i = 0; i < 2 * n; i += 2) d.push(n * (c[i + 2] - c[i]), n * (c[i + 3] - c[i + 1]));
  const w: Flat = d.slice();
  const speed = (u: number) => {
    for (let i = 0; i < d.length; i++) w[i] = d[i];
    for (let level = d.length / 2 - 1; level > 0; level--) {
      for (let i = 0; i < 2 * level; i += 2) {
        w[i] = w[i] + (w[i + 2] - w[i]) * u;
        w[i + 1] = w[i + 1] + (w[i + 3] - w[i + 1]) * u;
      }
    }
    return Math.hypot(w[0], w[1]);
  };
  // Pieces keep the quadrature exact enough along strongly bent stretches.
  const pieces = 16;
  let length = 0;
  for (let p = 0; p < pieces; p++) {
    const a = (t * p) / pieces;
    const b = (t * (p + 1)) / pieces;
    const half = (b - a) / 2;
    for (let k = 0; k < GAUSS_X.length; k++) length += GAUSS_W[k] * speed(a + half * (GAUSS_X[k] + 1)) * half;
  }
  return length;
}

const pt = (p: Point) => `${p[0]},${p[1]}`;

function cutCurve(c: Flat, r: Rect, whole: () => string): DrawnPath | null {
  if (inside(r, boxOf(c))) return { d: whole(), dashOffset: 0, hasEnd: true };
  const span = keptSpanOf(c, r);
  if (!span) return null;
  const [t0, t1] = span;
  if (t0 === 0 && t1 === 1) return { d: whole(), dashOffset: 0, hasEnd: true };
  const part = section(c, t0, t1);
  let d = `M${part[0]},${part[1]} ${part.length === 6 ? "Q" : "C"}`;
  for (let i = 2; i < part.length; i += 2) d += `${i > 2 ? " " : ""}${part[i]},${part[i + 1]}`;
  return { d, dashOffset: t0 > 0 ? curveLengthOf(c, t0) : 0, hasEnd: t1 === 1 };
}

/** Cuts a polyline to its stretch from the first to the last point where it may meet `r`. */
function cutPolyline(points: Point[], r: Rect, whole: () => string): DrawnPath | null {
  if (inside(r, boxOf(flatten(points)))) return { d: whole(), dashOffset: 0, hasEnd: true };
  const spans: Array<[number, number] | null> = [];
  for (let i = 0; i + 1 < points.length; i++) spans.push(clipSegment(points[i], points[i + 1], r));
  const first = spans.findIndex((s) => s !== null);
  if (first < 0) return null;
  let last = spans.length - 1;
  while (spans[last] === null) last--;
  const t0 = spans[first]![0];
  const t1 = spans[last]![1];
  if (first === 0 && t0 === 0 && last === spans.length - 1 && t1 === 1) return { d: whole(), dashOffset: 0, hasEnd: true };
  const kept: Point[] = [lerp(points[first], points[first + 1], t0)];
  for (let i = first + 1; i <= last; i++) kept.push(points[i]);
  kept.push(lerp(points[last], points[last + 1], t1));
  let skipped = 0;
  for (let i = 0; i < first; i++) skipped += Math.hypot(points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1]);
  skipped += t0 * Math.hypot(points[first + 1][0] - points[first][0], points[first + 1][1] - points[first][1]);
  return {
    d: `M${pt(kept[0])} ${kept.slice(1).map((p) => "L" + pt(p)).join(" ")}`,
    dashOffset: skipped,
    hasEnd: last === spans.length - 1 && t1 === 1,
  };
}

const lerp = (a: Point, b: Point, t: number): Point => [a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t];

/** The parameter span of the segment a→b inside `r` (Liang–Barsky), or null when it misses. */
function clipSegment(a: Point, b: Point, r: Rect): [number, number] | null {
  let t0 = 0;
  let t1 = 1;
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const edges: Array<[number, number]> = [
    [-dx, a[0] - r.left],
    [dx, r.right - a[0]],
    [-dy, a[1] - r.top],
    [dy, r.bottom - a[1]],
  ];
  for (const [p, q] of edges) {
    if (p === 0) {
      if (q < 0) return null;
    } else {
      const t = q / p;
      if (p < 0) t0 = Math.max(t0, t);
      else t1 = Math.min(t1, t);
    }
  }
  return t0 <= t1 ? [t0, t1] : null;
}

/**
 * The drawn part of a parent–child edge inside `r`: the whole path text when the edge fits in it,
 * null when no part of it can reach it.
 */
export function cutEdge(edgeStyle: number, x1: number, y1: number, x2: number, y2: number, r: Rect): DrawnPath | null {
  // The whole path's text is written only when the whole curve is drawn.
  const whole = () => edgePath(edgeStyle, x1, y1, x2, y2);
  const mx = (x1 + x2) / 2;
  if (edgeStyle === EDGE_STRAIGHT) return cutPolyline([[x1, y1], [x2, y2]], r, whole);
  if (edgeStyle === EDGE_ORTHOGONAL) return cutPolyline([[x1, y1], [mx, y1], [mx, y2], [x2, y2]], r, whole);
  return cutCurve([x1, y1, mx, y1, mx, y2, x2, y2], r, whole);
}

/** The drawn part of a cross-link inside `r`, as `cutEdge` gives it for an edge. */
export function cutRelationship(x1: number, y1: number, x2: number, y2: number, r: Rect): DrawnPath | null {
  return cutCurve([x1, y1, (x1 + x2) / 2, (y1 + y2) / 2 - RELATIONSHIP_BOW, x2, y2], r, () => relationshipPath(x1, y1, x2, y2));
}

import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { CROSS_LINK_DASH, curveLength, cutEdge, cutRelationship, cutRelationshipPieces, HAND_DRAWN_CROSS_LINK_DASH, keptSpan } from "./cutPath";
import { edgePath } from "./edgePath";
import { relationshipPath } from "./relationshipPath";
import type { Rect } from "./culling";

type Point = [number, number];

/** Points of an SVG path of the forms drawn here (M, L, Q, C), sampled finely along each piece. */
function sample(d: string, steps = 400): Point[] {
  const tokens = d.match(/[MLQC]|-?[\d.e+-]+/g)!;
  const points: Point[] = [];
  let at: Point = [0, 0];
  let i = 0;
  const num = () => Number(tokens[i++]);
  while (i < tokens.length) {
    const cmd = tokens[i++];
    const count = cmd === "M" || cmd === "L" ? 1 : cmd === "Q" ? 2 : 3;
    const ctrl: Point[] = [at];
    for (let k = 0; k < count; k++) ctrl.push([num(), num()]);
    if (cmd === "M") {
      at = ctrl[1];
      points.push(at);
      continue;
    }
    for (let s = 1; s <= steps; s++) {
      let level = ctrl;
      while (level.length > 1) {
        level = level.slice(1).map((p, j) => [level[j][0] + (p[0] - level[j][0]) * (s / steps), level[j][1] + (p[1] - level[j][1]) * (s / steps)]);
      }
      points.push(level[0]);
    }
    at = ctrl[ctrl.length - 1];
  }
  return points;
}

const within = (r: Rect, [x, y]: Point) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;

/** The shortest distance from p to the polyline through `line`. */
function distance(p: Point, line: Point[]): number {
  let best = Infinity;
  for (let i = 0; i + 1 < line.length; i++) {
    const [ax, ay] = line[i];
    const [bx, by] = line[i + 1];
    const len = (bx - ax) ** 2 + (by - ay) ** 2;
    const t = len === 0 ? 0 : Math.max(0, Math.min(1, ((p[0] - ax) * (bx - ax) + (p[1] - ay) * (by - ay)) / len));
    best = Math.min(best, Math.hypot(p[0] - ax - t * (bx - ax), p[1] - ay - t * (by - ay)));
  }
  return best;
}

const window: Rect = { left: 0, top: 0, right: 1000, bottom: 600 };

describe("cutting edges and cross-links to the drawn window", () => {
  it.each([
    { name: "bezier", style: 0 },
    { name: "straight", style: 1 },
    { name: "orthogonal", style: 2 },
  ])("a $name edge inside the window keeps its exact path text", ({ style }) => {
    expect(cutEdge(style, 100, 100, 400, 300, window)).toEqual({ d: edgePath(style, 100, 100, 400, 300), dashOffset: 0, hasEnd: true });
  });

  it.each([
    { name: "bezier edge from far above to far below", path: (r: Rect) => cutEdge(0, 200, -50000, 700, 60000, r), whole: edgePath(0, 200, -50000, 700, 60000) },
    { name: "straight edge crossing the window", path: (r: Rect) => cutEdge(1, -40000, 300, 40000, 310, r), whole: edgePath(1, -40000, 300, 40000, 310) },
    { name: "orthogonal edge running down through the window", path: (r: Rect) => cutEdge(2, 100, -30000, 900, 30000, r), whole: edgePath(2, 100, -30000, 900, 30000) },
    { name: "cross-link over the window", path: (r: Rect) => cutRelationship(-60000, 500, 60000, -400, r), whole: relationshipPath(-60000, 500, 60000, -400) },
    { name: "edge ending inside the window", path: (r: Rect) => cutEdge(0, 500, 300, 3000, 90000, r), whole: edgePath(0, 500, 300, 3000, 90000) },
  ])("a $name is cut without losing or moving anything inside the window", ({ path, whole }) => {
    const cut = path(window)!;
    expect(cut.d).not.toBe(whole);
    const kept = sample(cut.d);
    const full = sample(whole, 40000);
    // Every point of the whole curve inside the window lies on the cut one, and the cut one is the same curve.
    const inside = full.filter((p) => within(window, p));
    expect(inside.length).toBeGreaterThan(0);
    for (const p of inside.filter((_, i) => i % 20 === 0)) expect(distance(p, kept)).toBeLessThan(0.5);
    for (const p of kept.filter((_, i) => i % 10 === 0)) expect(distance(p, full)).toBeLessThan(0.5);
    // The cut curve is far shorter than the whole one.
    expect(kept.length).toBeLessThan(full.length);
  });

  it("gives the cut path the length left out as its dash offset, and drops the arrowhead with the end", () => {
    // A straight edge along y = 300 from x = -5000: the window begins 5000 units along it.
    expect(cutEdge(1, -5000, 300, 40000, 300, window)).toEqual({ d: "M0,300 L1000,300", dashOffset: 5000, hasEnd: false });
    const link = cutRelationship(-60000, 500, 500, 300, window)!;
    expect(link.hasEnd).toBe(true);
    expect(link.dashOffset).toBeGreaterThan(59000);
    expect(link.dashOffset).toBeLessThan(61000);
  });

  it("answers null for a curve whose box meets the window but which misses it", () => {
    // The curve passes above the window's top-left corner, well outside it.
    expect(cutEdge(0, -5000, -20, 20, -5000, { left: -10, top: -10, right: 10, bottom: 10 })).toBeNull();
  });
});

describe("curveLength", () => {
  it.each([
    { name: "a straight cubic", points: [[0, 0], [1, 1], [2, 2], [3, 3]] as Point[], t: 1, expected: 3 * Math.SQRT2 },
    { name: "half of a straight quadratic", points: [[0, 0], [50, 0], [100, 0]] as Point[], t: 0.5, expected: 50 },
  ])("measures $name exactly", ({ points, t, expected }) => {
    expect(curveLength(points, t)).toBeCloseTo(expected, 9);
  });

  it("agrees with a fine polyline on a long bent edge", () => {
    const points: Point[] = [[0, 0], [500, 0], [500, 40000], [1000, 40000]];
    const line = sample(`M0,0 C500,0 500,40000 1000,40000`, 200000);
    let length = 0;
    for (let i = 0; i + 1 < line.length; i++) length += Math.hypot(line[i + 1][0] - line[i][0], line[i + 1][1] - line[i][1]);
    expect(Math.abs(curveLength(points, 1) - length)).toBeLessThan(0.05);
  });
});

describe("keptSpan", () => {
  it("narrows a long curve to the stretch over the window", () => {
    // A straight cubic along y = 0 from -100 to 100 through a window around the origin.
    const span = keptSpan([[-100, 0], [-33, 0], [33, 0], [100, 0]], { left: -10, top: -1, right: 10, bottom: 1 })!;
    expect(span[0]).toBeLessThanOrEqual(0.45);
    expect(span[1]).toBeGreaterThanOrEqual(0.55);
    expect(span[1] - span[0]).toBeLessThan(0.15);
  });
});

describe("cross-links in pieces", () => {
  const big: Rect = { left: -1000, top: -600, right: 3000, bottom: 1800 };
  const long = { x1: -60000, y1: 500, x2: 2500, y2: -300 };
  const pieces = (dash = CROSS_LINK_DASH, width = 1.5, r = big, link = long) =>
    cutRelationshipPieces(link.x1, link.y1, link.x2, link.y2, r, dash, width, 300);

  it.each([
    { name: "plain", dash: CROSS_LINK_DASH, width: 1.5 },
    { name: "hand-drawn", dash: HAND_DRAWN_CROSS_LINK_DASH, width: 2.5 },
  ])("draws the $name dashes of the one cut curve, split only in the middle of blanks", ({ dash, width }) => {
    const one = cutRelationship(long.x1, long.y1, long.x2, long.y2, big)!;
    const parts = pieces(dash, width)!;
    expect(parts.length).toBeGreaterThan(5);
    // The first piece starts where the one curve starts, with its offset; only the last has the end.
    expect(parts[0].dashOffset).toBe(one.dashOffset);
    expect(parts.map((p) => p.hasEnd)).toEqual(parts.map((_, i) => i === parts.length - 1 && one.hasEnd));
    // Each piece starts where the one before ends, at its length along the whole curve, which
    // falls in a blank far enough from both dashes that neither round cap reaches it.
    const whole: Point[] = [[long.x1, long.y1], [(long.x1 + long.x2) / 2, (long.y1 + long.y2) / 2 - 20], [long.x2, long.y2]];
    const period = dash.on + dash.off;
    for (let i = 1; i < parts.length; i++) {
      const previous = sample(parts[i - 1].d, 4);
      const start = sample(parts[i].d, 4)[0];
      expect(Math.hypot(previous[previous.length - 1][0] - start[0], previous[previous.length - 1][1] - start[1])).toBeLessThan(1e-6);
      const phase = (((parts[i].dashOffset - dash.on) % period) + period) % period;
      expect(Math.abs(phase - dash.off / 2)).toBeLessThanOrEqual(dash.off / 2 - width / 2 - 0.5);
      const t = parameterAt(whole, start);
      expect(Math.abs(curveLength(whole, t) - parts[i].dashOffset)).toBeLessThan(1e-6);
    }
    // Together the pieces run over the same curve as the one cut path, from end to end.
    const joined = parts.flatMap((p) => sample(p.d, 100));
    const kept = sample(one.d, 4000);
    for (const p of joined.filter((_, i) => i % 7 === 0)) expect(distance(p, kept)).toBeLessThan(0.05);
    expect(distance(kept[kept.length - 1], joined)).toBeLessThan(1e-6);
  });

  it.each([
    { name: "a short cross-link", link: { x1: 0, y1: 0, x2: 400, y2: 100 }, width: 1.5 },
    { name: "a stroke as wide as the blanks", link: long, width: 4.5 },
  ])("leaves $name whole", ({ link, width }) => {
    expect(pieces(CROSS_LINK_DASH, width, big, link)).toEqual([cutRelationship(link.x1, link.y1, link.x2, link.y2, big)]);
  });

  it("draws nothing for a cross-link that misses the window", () => {
    expect(pieces(CROSS_LINK_DASH, 1.5, { left: 0, top: 5000, right: 100, bottom: 5100 })).toBeNull();
  });

  it("splits at the dash patterns the style sheet draws", () => {
    const css = readFileSync(join(import.meta.dirname, "..", "ui", "styles.css"), "utf8");
    const rule = (selector: string) => css.slice(css.indexOf(selector + " {")).match(/stroke-dasharray: ([\d.]+) ([\d.]+);/)!.slice(1).map(Number);
    expect(rule(".edge-layer .cross-link")).toEqual([CROSS_LINK_DASH.on, CROSS_LINK_DASH.off]);
    expect(rule(".edge-layer.hand-drawn .cross-link")).toEqual([HAND_DRAWN_CROSS_LINK_DASH.on, HAND_DRAWN_CROSS_LINK_DASH.off]);
  });
});

/** The parameter of the point of a quadratic curve nearest to `p` (a fine search, then halving). */
function parameterAt(c: Point[], p: Point): number {
  const at = (t: number): Point => [
    (1 - t) ** 2 * c[0][0] + 2 * (1 - t) * t * c[1][0] + t * t * c[2][0],
    (1 - t) ** 2 * c[0][1] + 2 * (1 - t) * t * c[1][1] + t * t * c[2][1],
  ];
  const gap = (t: number) => Math.hypot(at(t)[0] - p[0], at(t)[1] - p[1]);
  let best = 0;
  for (let k = 0; k <= 100000; k++) if (gap(k / 100000) < gap(best)) best = k / 100000;
  let step = 1 / 100000;
  while (step > 1e-15) {
    if (gap(best - step) < gap(best)) best -= step;
    else if (gap(best + step) < gap(best)) best += step;
    else step /= 2;
  }
  return best;
}

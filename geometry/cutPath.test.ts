import { describe, expect, it } from "vitest";
import { curveLength, cutEdge, cutRelationship, keptSpan } from "./cutPath";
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

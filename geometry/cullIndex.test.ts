import { describe, expect, it } from "vitest";
import { BoxGrid, buildCullIndex } from "./cullIndex";
import { halfHeightBound, HALF_WIDTH, type Rect } from "./culling";
import { visibleTopics } from "./visibility";
import { testMap } from "./testMaps";
import type { MapDocument, MapNode } from "../core/model";

/** A deterministic spread of boxes: small ones, ones spanning many cells, and one without a number. */
function boxes(count: number): Float64Array {
  const out = new Float64Array(4 * count);
  let seed = 7;
  const rand = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < count; i++) {
    const x = (rand() - 0.5) * 40000;
    const y = (rand() - 0.5) * 40000;
    const w = i % 17 === 0 ? rand() * 30000 : rand() * 300;
    const h = i % 13 === 0 ? rand() * 30000 : rand() * 80;
    out.set([x, y, x + w, y + h], 4 * i);
  }
  out[4 * 5] = NaN;
  return out;
}

function bruteForce(b: Float64Array, r: Rect): number[] {
  const found: number[] = [];
  for (let i = 0; i < b.length / 4; i++) {
    if (b[4 * i] <= r.right && b[4 * i + 2] >= r.left && b[4 * i + 1] <= r.bottom && b[4 * i + 3] >= r.top) found.push(i);
  }
  return found;
}

describe("BoxGrid", () => {
  const b = boxes(3000);
  const grid = new BoxGrid(b);

  it.each([
    { name: "a small window", r: { left: -600, top: -400, right: 700, bottom: 500 } },
    { name: "a window touching boxes at its edges only", r: { left: b[0 + 2], top: b[1], right: b[0 + 2] + 10, bottom: b[3] } },
    { name: "a window over the whole spread", r: { left: -1e6, top: -1e6, right: 1e6, bottom: 1e6 } },
    { name: "a window far from everything", r: { left: 9e7, top: 9e7, right: 9e7 + 100, bottom: 9e7 + 100 } },
    { name: "an empty window", r: { left: 10, top: 10, right: 0, bottom: 0 } },
  ])("answers what a full scan answers, in index order, for $name", ({ r }) => {
    expect(grid.query(r)).toEqual(bruteForce(b, r));
    // A second query of the same window gives the same answer (no item left marked as seen).
    expect(grid.query(r)).toEqual(bruteForce(b, r));
  });

  it("keeps boxes at coordinates beyond the clamped cells", () => {
    const far = new Float64Array([1e12, 1e12, 1e12 + 10, 1e12 + 10, -1e12, 0, -1e12 + 5, 5]);
    const g = new BoxGrid(far);
    expect(g.query({ left: 1e12 + 5, top: 1e12 + 5, right: 1e12 + 6, bottom: 1e12 + 6 })).toEqual([0]);
    expect(g.query({ left: -1e12, top: 0, right: -1e12 + 1, bottom: 1 })).toEqual([1]);
    expect(g.query({ left: 0, top: 0, right: 10, bottom: 10 })).toEqual([]);
  });
});

/** A root at the origin with a long column of children far below, one floating topic and cross-links. */
function columnMap(): MapDocument {
  const children = Array.from({ length: 200 }, (_, i) => `c${i}`);
  const extra: Record<string, Partial<MapNode>> = { A: { position: { dx: 0, dy: 0 } } };
  children.forEach((id, i) => (extra[id] = { position: { dx: 300, dy: (i - 100) * 60 } }));
  extra.F = { position: { dx: -2000, dy: 0 }, parentId: null };
  const doc = testMap({ A: children, c150: ["g1", "g2"], F: [] }, {
    ...extra,
    c150: { position: { dx: 300, dy: 3000 }, isCollapsed: true },
    g1: { position: { dx: 500, dy: 3000 } },
    g2: { position: { dx: 500, dy: 3060 } },
  });
  return {
    ...doc,
    relationships: [
      { id: "r0", fromId: "c0", toId: "c199", label: null },
      { id: "r1", fromId: "F", toId: "c100", label: null },
      { id: "r2", fromId: "c10", toId: "g1", label: null },
      { id: "r3", fromId: "c10", toId: "nowhere", label: null },
    ],
  };
}

describe("buildCullIndex", () => {
  const doc = columnMap();
  const topics = visibleTopics(doc, null);
  const index = buildCullIndex(doc, topics);
  const edgeName = (e: { parent: MapNode; child: MapNode }) => `${e.parent.id}>${e.child.id}`;

  it("answers the topics meeting a window in drawing order", () => {
    const r = { left: 200, top: -100, right: 400, bottom: 100 };
    const expected = topics.filter((n) => {
      const hh = halfHeightBound(n);
      const { dx, dy } = n.position;
      return dx - HALF_WIDTH <= r.right && dx + HALF_WIDTH >= r.left && dy - hh <= r.bottom && dy + hh >= r.top;
    });
    expect(index.topicsIn(r).map((n) => n.id)).toEqual(expected.map((n) => n.id));
    expect(expected.length).toBeGreaterThan(2);
  });

  it("keeps edges that only pass through the window, and none below a collapsed topic", () => {
    // Between the root and the column, away from every box: only the long edges to far children cross here.
    const r = { left: 100, top: -2000, right: 120, bottom: -1990 };
    const names = index.edgesIn(r, null).map(edgeName);
    expect(names).toContain("A>c0");
    expect(names).not.toContain("A>c100");
    const all = index.edgesIn({ left: -1e5, top: -1e5, right: 1e5, bottom: 1e5 }, null).map(edgeName);
    expect(all).toHaveLength(200);
    expect(all.some((n) => n.startsWith("c150>"))).toBe(false);
  });

  // The walk that made a visible list hands its edges on; a list from elsewhere has its children
  // looked up. Both must give the same edges in the same order.
  it("gives the same edges whether the list's walk handed them on or not", () => {
    const deep = testMap(
      { A: ["B", "C", "D"], B: ["E", "F", "gone"], C: ["G"], D: ["H", "I"], H: ["J", "K", "L"], M: ["N"] },
      { C: { isCollapsed: true }, M: { parentId: null, position: { dx: 900, dy: 600 } } },
    );
    for (const map of [doc, deep]) {
      const walked = visibleTopics(map, null);
      const all = { left: -1e7, top: -1e7, right: 1e7, bottom: 1e7 };
      const edges = (list: MapNode[]) => buildCullIndex(map, list).edgesIn(all, null).map((e) => [e.key, e.parent, e.child]);
      expect(edges(walked)).toEqual(edges([...walked]));
    }
  });

  it("leaves out edges touching the dragged set", () => {
    const r = { left: -1e5, top: -1e5, right: 1e5, bottom: 1e5 };
    const names = index.edgesIn(r, new Set(["c3"])).map(edgeName);
    expect(names).toHaveLength(199);
    expect(names).not.toContain("A>c3");
  });

  it("answers cross-links between visible topics whose curve may cross the window, in list order", () => {
    const keys = (r: Rect) => index.crossLinksIn(r).map((c) => c.relationship.id);
    expect(keys({ left: -1e5, top: -1e5, right: 1e5, bottom: 1e5 })).toEqual(["r0", "r1"]);
    // Only the long link from the top to the bottom of the column passes here.
    expect(keys({ left: 299, top: 1000, right: 301, bottom: 1001 })).toEqual(["r0"]);
    expect(keys({ left: -1900, top: -10, right: -1800, bottom: 10 })).toEqual(["r1"]);
  });
});

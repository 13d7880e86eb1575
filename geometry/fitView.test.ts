import { describe, expect, it } from "vitest";
import { fitView, topicBounds } from "./fitView";
import type { MapNode } from "../core/model";

const area = { width: 1000, height: 600 };
/** Where a canvas point shows in the area under a view. */
const shown = (view: { offset: { x: number; y: number }; zoom: number }, x: number, y: number) => [
  (x + view.offset.x) * view.zoom,
  (y + view.offset.y) * view.zoom,
];

describe("fitView", () => {
  it.each([
    { name: "a wide map is limited by the width", bounds: { left: 0, top: 0, right: 1840, bottom: 100 }, zoom: 0.5 },
    { name: "a tall map by the height", bounds: { left: -50, top: -1040, right: 50, bottom: 0 }, zoom: 0.5 },
    { name: "a small map stops at the largest zoom", bounds: { left: 10, top: 10, right: 30, bottom: 20 }, zoom: 2 },
    { name: "a huge map stops at the smallest zoom", bounds: { left: 0, top: 0, right: 1e5, bottom: 1e5 }, zoom: 0.4 },
    { name: "a single point", bounds: { left: 5, top: 5, right: 5, bottom: 5 }, zoom: 2 },
  ])("$name, centred", ({ bounds, zoom }) => {
    const view = fitView(bounds, area, 40)!;
    expect(view.zoom).toBeCloseTo(zoom, 12);
    const [x, y] = shown(view, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    expect(x).toBeCloseTo(500, 9);
    expect(y).toBeCloseTo(300, 9);
  });

  it("keeps the margin free on the limiting side", () => {
    const view = fitView({ left: 0, top: 0, right: 1840, bottom: 100 }, area, 40)!;
    expect(shown(view, 0, 0)[0]).toBeCloseTo(40, 9);
    expect(shown(view, 1840, 0)[0]).toBeCloseTo(960, 9);
  });

  it("gives nothing for an area without size", () => {
    expect(fitView({ left: 0, top: 0, right: 10, bottom: 10 }, { width: 0, height: 600 }, 40)).toBeNull();
  });
});

describe("topicBounds", () => {
  it("spans the boxes around the centres and skips topics without a size", () => {
    const topic = (id: string, dx: number, dy: number) => ({ id, position: { dx, dy } }) as MapNode;
    const sizes = new Map([["a", { w: 100, h: 40 }], ["b", { w: 60, h: 20 }]]);
    expect(topicBounds([topic("a", 0, 0), topic("b", 300, 100), topic("c", 9999, 9999)], sizes)).toEqual({
      left: -50, top: -20, right: 330, bottom: 110,
    });
    expect(topicBounds([], sizes)).toBeNull();
  });
});

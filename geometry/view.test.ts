import { describe, expect, it } from "vitest";
import {
  applyWheel, canvasPoint, centreAfterLayout, centreForActivation, initialView, zoomIn, zoomLabel, zoomOut,
  panBy, type ViewTransform,
} from "./view";
import { toggleFocus, validFocus } from "./focus";
import { testMap } from "./testMaps";

const at = (zoom: number, x = 0, y = 0): ViewTransform => ({ offset: { x, y }, zoom });
const wheel = (deltaY: number, ctrlKey = false, deltaX = 0, metaKey = false) => ({ deltaX, deltaY, ctrlKey, metaKey });

describe("wheel", () => {
  it.each([
    { name: "ctrl zooms out", start: 1, input: wheel(100, true), zoom: 0.8 },
    { name: "clamped at the bottom", start: 0.5, input: wheel(100, true), zoom: 0.4 },
    { name: "clamped at the top", start: 1, input: wheel(-1000, true), zoom: 2 },
    { name: "meta zooms too", start: 1, input: wheel(-50, false, 0, true), zoom: 1.1 },
  ])("$name", ({ start, input, zoom }) => {
    const result = applyWheel(at(start, 7, -3), input);
    expect(result.consumed).toBe(true);
    expect(result.view.zoom).toBeCloseTo(zoom, 12);
    expect(result.view.offset).toEqual({ x: 7, y: -3 });
  });

  it("pans by the deltas divided by the zoom, without consuming the event", () => {
    const result = applyWheel(at(2, 10, 10), wheel(120, false, -40));
    expect(result).toEqual({ view: at(2, 30, -50), consumed: false });
  });

  it("zooms about the top-left corner of the canvas area", () => {
    const area = { left: 240, top: 106, width: 800, height: 600 };
    const before = at(1, 35, -12);
    const corner = canvasPoint(before, area, area.left, area.top);
    const after = applyWheel(before, wheel(130, true)).view;
    expect(canvasPoint(after, area, area.left, area.top)).toEqual(corner);
  });
});

describe("zoom steps, label, pan and canvasPoint", () => {
  it("steps by tenths without rounding and labels by rounding", () => {
    expect(zoomIn(initialView).zoom).toBe(1.1);
    expect(zoomLabel(zoomIn(initialView).zoom)).toBe("110%");
    let view = initialView;
    for (let i = 0; i < 4; i++) view = zoomOut(view);
    expect(view.zoom).toBe(0.6000000000000001);
    expect(zoomLabel(view.zoom)).toBe("60%");
    for (let i = 0; i < 20; i++) view = zoomOut(view);
    expect(view.zoom).toBe(0.4);
    for (let i = 0; i < 30; i++) view = zoomIn(view);
    expect(view.zoom).toBe(2);
  });

  it("maps window points to canvas points and back", () => {
    const view = at(2, 10, 20);
    const area = { left: 100, top: 50, width: 500, height: 400 };
    expect(canvasPoint(view, area, 100 + (5 + 10) * 2, 50 + (7 + 20) * 2)).toEqual({ x: 5, y: 7 });
    expect(canvasPoint(view, null, 300, 300)).toEqual({ x: 0, y: 0 });
    expect(panBy(view, 30, -10)).toEqual(at(2, 25, 15));
  });
});

describe("centring", () => {
  const doc = testMap({ A: [] }, { A: { position: { dx: 150, dy: 300 } } });
  it("puts the root in the middle at zoom 1 when a tab becomes active", () => {
    expect(centreForActivation(doc, { width: 1000, height: 600 })).toEqual(at(1, 350, 0));
    expect(centreForActivation(doc, null)).toEqual(at(1));
    expect(centreForActivation(testMap({ A: [] }, {}, "none"), { width: 1000, height: 600 })).toEqual(at(1));
  });

  it("keeps the zoom after a layout", () => {
    expect(centreAfterLayout(at(2, 9, 9), doc, { width: 1000, height: 600 })).toEqual(at(2, 250 - 150, 150 - 300));
  });
});

describe("focus mode", () => {
  const doc = testMap({ A: ["B", "C"], C: ["D"] });
  it.each([
    { name: "root selected focuses its first child", input: { primaryId: "A", selectedIds: ["A"], focusId: null }, expected: { primaryId: "B", selectedIds: ["B"], focusId: "B" } },
    { name: "toggling the focused topic clears focus", input: { primaryId: "B", selectedIds: ["B"], focusId: "B" }, expected: { primaryId: "B", selectedIds: ["B"], focusId: null } },
    { name: "first of the selection set without a primary", input: { primaryId: null, selectedIds: ["D", "C"], focusId: null }, expected: { primaryId: "D", selectedIds: ["D"], focusId: "D" } },
    { name: "nothing selected refocuses the current focus", input: { primaryId: null, selectedIds: [], focusId: "C" }, expected: { primaryId: "C", selectedIds: ["C"], focusId: null } },
    { name: "nothing at all falls back to the root's first child", input: { primaryId: null, selectedIds: [], focusId: null }, expected: { primaryId: "B", selectedIds: ["B"], focusId: "B" } },
    { name: "a target naming no topic changes nothing", input: { primaryId: "gone", selectedIds: ["gone"], focusId: "C" }, expected: { primaryId: "gone", selectedIds: ["gone"], focusId: "C" } },
  ])("$name", ({ input, expected }) => {
    expect(toggleFocus(doc, input)).toEqual(expected);
  });

  it("focuses a lone root", () => {
    expect(toggleFocus(testMap({ A: [] }), { primaryId: null, selectedIds: [], focusId: null }).focusId).toBe("A");
  });

  it("drops a focus whose topic left the document", () => {
    expect(validFocus(doc, "D")).toBe("D");
    expect(validFocus(doc, "gone")).toBe(null);
  });
});

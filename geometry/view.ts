import type { MapDocument } from "../core/model";

/** Pan offset in canvas units and zoom factor; a canvas point (x, y) shows at ((x + ox) × z, (y + oy) × z). */
export interface ViewTransform {
  offset: { x: number; y: number };
  zoom: number;
}

export const MIN_ZOOM = 0.4;
export const MAX_ZOOM = 2;
export const ZOOM_STEP = 0.1;
/** Zoom change per pixel of wheel movement while Ctrl or Meta is held. */
export const WHEEL_ZOOM_RATE = 0.002;

export const initialView: ViewTransform = { offset: { x: 0, y: 0 }, zoom: 1 };

/** Width and height of the canvas area, and its top-left corner in window pixels. */
export interface CanvasArea {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

/** The text shown for a zoom: "110%" for 1.1, "60%" for 0.6000000000000001. */
export function zoomLabel(zoom: number): string {
  return `${Math.round(100 * zoom)}%`;
}

/** The canvas point under a window point; (0, 0) when there is no canvas area. */
export function canvasPoint(view: ViewTransform, area: CanvasArea | null, px: number, py: number): { x: number; y: number } {
  if (!area) return { x: 0, y: 0 };
  return { x: (px - area.left) / view.zoom - view.offset.x, y: (py - area.top) / view.zoom - view.offset.y };
}

export function setZoom(view: ViewTransform, zoom: number): ViewTransform {
  return { offset: view.offset, zoom: clampZoom(zoom) };
}

export function zoomIn(view: ViewTransform): ViewTransform {
  return setZoom(view, view.zoom + ZOOM_STEP);
}

export function zoomOut(view: ViewTransform): ViewTransform {
  return setZoom(view, view.zoom - ZOOM_STEP);
}

/** Pans by a pointer movement in pixels; the map follows the pointer at any zoom. */
export function panBy(view: ViewTransform, mx: number, my: number): ViewTransform {
  return { offset: { x: view.offset.x + mx / view.zoom, y: view.offset.y + my / view.zoom }, zoom: view.zoom };
}

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  ctrlKey: boolean;
  metaKey: boolean;
}

/**
 * The view after a wheel event over the canvas, and whether the event must be consumed so the page
 * itself does not zoom. A zoom keeps the offset, so it scales about the canvas area's top-left corner.
 */
export function applyWheel(view: ViewTransform, wheel: WheelInput): { view: ViewTransform; consumed: boolean } {
  if (wheel.ctrlKey || wheel.metaKey) {
    return { view: setZoom(view, view.zoom - WHEEL_ZOOM_RATE * wheel.deltaY), consumed: true };
  }
  return {
    view: {
      offset: { x: view.offset.x - wheel.deltaX / view.zoom, y: view.offset.y - wheel.deltaY / view.zoom },
      zoom: view.zoom,
    },
    consumed: false,
  };
}

/** The view of a tab that has just become active: zoom 1 and the root in the middle of the area. */
export function centreForActivation(doc: MapDocument, area: { width: number; height: number } | null): ViewTransform {
  const root = doc.nodes[doc.rootId];
  if (!root || !area) return { offset: { x: 0, y: 0 }, zoom: 1 };
  return { offset: { x: area.width / 2 - root.position.dx, y: area.height / 2 - root.position.dy }, zoom: 1 };
}

/** The view after a layout from the ribbon: the root in the middle of the area, the zoom unchanged. */
export function centreAfterLayout(
  view: ViewTransform,
  doc: MapDocument,
  area: { width: number; height: number } | null,
): ViewTransform {
  const root = doc.nodes[doc.rootId];
  if (!root || !area) return { offset: { x: 0, y: 0 }, zoom: view.zoom };
  return {
    offset: { x: area.width / (2 * view.zoom) - root.position.dx, y: area.height / (2 * view.zoom) - root.position.dy },
    zoom: view.zoom,
  };
}

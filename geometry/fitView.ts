// "Zoom to fit": the view that shows a whole map, as large as the zoom limits allow.
import type { MapNode } from "../core/model";
import type { NodeSize } from "../core/metrics";
import type { Rect } from "./culling";
import { clampZoom, type ViewTransform } from "./view";

/** The margin kept free around a fitted map, in window pixels. */
export const FIT_MARGIN = 40;

/**
 * The view that puts `bounds` (canvas units) in the middle of an area of the given size with at
 * least `margin` pixels free on every side, zoomed as far as that allows within 0.4–2. A map too
 * large to fit at 0.4 is shown at 0.4, centred. Null for an area without room.
 */
export function fitView(bounds: Rect, area: { width: number; height: number }, margin: number): ViewTransform | null {
  if (!(area.width > 0 && area.height > 0)) return null;
  const width = Math.max(1, bounds.right - bounds.left);
  const height = Math.max(1, bounds.bottom - bounds.top);
  const roomX = Math.max(1, area.width - 2 * margin);
  const roomY = Math.max(1, area.height - 2 * margin);
  const zoom = clampZoom(Math.min(roomX / width, roomY / height));
  const centreX = (bounds.left + bounds.right) / 2;
  const centreY = (bounds.top + bounds.bottom) / 2;
  return { offset: { x: area.width / (2 * zoom) - centreX, y: area.height / (2 * zoom) - centreY }, zoom };
}

/** The box around the given topics' boxes (centre ± half the size), or null for none. */
export function topicBounds(topics: readonly MapNode[], sizes: ReadonlyMap<string, NodeSize>): Rect | null {
  let bounds: Rect | null = null;
  for (const topic of topics) {
    const size = sizes.get(topic.id);
    const { dx, dy } = topic.position;
    if (!size || !Number.isFinite(dx) || !Number.isFinite(dy)) continue;
    const left = dx - size.w / 2;
    const right = dx + size.w / 2;
    const top = dy - size.h / 2;
    const bottom = dy + size.h / 2;
    if (!bounds) bounds = { left, top, right, bottom };
    else {
      bounds.left = Math.min(bounds.left, left);
      bounds.top = Math.min(bounds.top, top);
      bounds.right = Math.max(bounds.right, right);
      bounds.bottom = Math.max(bounds.bottom, bottom);
    }
  }
  return bounds;
}

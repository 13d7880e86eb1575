// The geometry of pointer gestures: where a dragged group would attach, what a marquee selects,
// and where the topic popover opens. Pure functions of positions; the gesture handling in
// workspace/gestures.ts calls them.
import { isAncestor } from "../core/subtree";
import { getNode, parentIdOf } from "../core/access";
import type { MapDocument, MapNode, NodePosition } from "../core/model";
import type { Rect } from "./culling";

/** A drag moves topics only once the pointer went further than this, per axis, in canvas units. */
export const MOVE_THRESHOLD = 0.5;
/** A single topic pulled this far or further from its parent gets no drop target. */
export const NO_TARGET_DISTANCE = 256;
/** A single topic released this far or further from its parent, without a drop target, floats. */
export const DETACH_DISTANCE = 320;
/** The topic popover's size and its distance from the window edges. */
export const POPOVER = { width: 340, height: 560, margin: 10 } as const;

export interface DropChoice {
  /** The topic the dragged topics would attach to. */
  targetId: string;
  /** The dragged topic nearest the group's centre: where the guide curve starts. */
  leadId: string;
}

/** How far from the dragged group's centre a drop target may lie: per axis, or in any direction. */
const REACH = { dx: 400, dy: 200, radius: 200 } as const;

const distance = (a: NodePosition, b: NodePosition) => Math.hypot(a.dx - b.dx, a.dy - b.dy);

/**
 * Where the dragged topics would attach if released now. `leadIds` are the top-level dragged
 * topics (their current positions count), `moving` every topic that moves with them. Candidates
 * are the visible topics in drawing order that neither move nor lie inside a lead's branch, within
 * 400 × 200 of the centroid or 200 from it; the lowest 0.35|dx| + 1.8|dy| + 0.1 d wins, the
 * earlier topic on a tie. Null when nothing qualifies, and when a single topic has been pulled
 * `NO_TARGET_DISTANCE` or further from its parent. `visible` is the list of visible topics, or
 * what answers, in drawing order, those whose boxes meet a rectangle (a cull index).
 */
export function findDropTarget(
  doc: MapDocument,
  visible: readonly MapNode[] | ((area: Rect) => readonly MapNode[]),
  leadIds: readonly string[],
  moving: { has(id: string): boolean },
): DropChoice | null {
  const leads = leadIds.map((id) => getNode(doc, id)).filter((n): n is MapNode => n !== undefined);
  if (leads.length === 0) return null;
  let cx = 0;
  let cy = 0;
  for (const lead of leads) {
    cx += lead.position.dx;
    cy += lead.position.dy;
  }
  const c = { dx: cx / leads.length, dy: cy / leads.length };
  if (leads.length === 1) {
    const parent = getNode(doc, parentIdOf(leads[0]));
    if (parent && distance(leads[0].position, parent.position) >= NO_TARGET_DISTANCE) return null;
  }
  let lead = leads[0];
  let leadDistance = Infinity;
  for (const candidate of leads) {
    const d = (candidate.position.dx - c.dx) ** 2 + (candidate.position.dy - c.dy) ** 2;
    if (d < leadDistance) {
      leadDistance = d;
      lead = candidate;
    }
  }
  // Every topic that can qualify has its centre, and so its box, in this rectangle: a map's cull
  // index finds them without a look at the others.
  const area = { left: c.dx - REACH.dx, top: c.dy - REACH.dy, right: c.dx + REACH.dx, bottom: c.dy + REACH.dy };
  const candidates = typeof visible === "function" ? visible(area) : visible;
  let best: MapNode | null = null;
  let bestScore = Infinity;
  for (const node of candidates) {
    if (moving.has(node.id)) continue;
    const dx = node.position.dx - c.dx;
    const dy = node.position.dy - c.dy;
    const squared = dx * dx + dy * dy;
    if (!((Math.abs(dx) <= REACH.dx && Math.abs(dy) <= REACH.dy) || squared <= REACH.radius ** 2)) continue;
    if (leads.some((l) => isAncestor(doc, l.id, node.id))) continue;
    const score = 0.35 * Math.abs(dx) + 1.8 * Math.abs(dy) + 0.1 * Math.sqrt(squared);
    if (score < bestScore) {
      bestScore = score;
      best = node;
    }
  }
  return best ? { targetId: best.id, leadId: lead.id } : null;
}

/** The visible topics whose centre lies inside the rectangle spanned by two corners, edges included. */
export function marqueeSelection(
  visible: readonly MapNode[],
  start: { x: number; y: number },
  end: { x: number; y: number },
): string[] {
  const left = Math.min(start.x, end.x);
  const right = Math.max(start.x, end.x);
  const top = Math.min(start.y, end.y);
  const bottom = Math.max(start.y, end.y);
  const ids: string[] = [];
  for (const node of visible) {
    const { dx, dy } = node.position;
    if (dx >= left && dx <= right && dy >= top && dy <= bottom) ids.push(node.id);
  }
  return ids;
}

/** Where the topic popover opens for a request at a window point: kept 10 inside the window. */
export function popoverPlace(px: number, py: number, windowWidth: number, windowHeight: number): { x: number; y: number } {
  const { width, height, margin } = POPOVER;
  return {
    x: Math.min(Math.max(px, margin), Math.max(margin, windowWidth - width - margin)),
    y: Math.min(Math.max(py, margin), Math.max(margin, windowHeight - height - margin)),
  };
}

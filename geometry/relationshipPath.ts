/** How far above the midpoint the control point of a cross-link sits, so the curve bows upward. */
export const RELATIONSHIP_BOW = 20;

/**
 * SVG path data of a cross-link: a quadratic curve from (x1, y1) to (x2, y2) whose control point is
 * the midpoint raised by 20 units. relationshipPath(0, 0, 200, 100) is "M0,0 Q100,30 200,100".
 */
export function relationshipPath(x1: number, y1: number, x2: number, y2: number): string {
  const cx = (x1 + x2) / 2;
  const cy = (y1 + y2) / 2 - RELATIONSHIP_BOW;
  return `M${x1},${y1} Q${cx},${cy} ${x2},${y2}`;
}

/** Cross-links are drawn a little thinner than the edges, but never below 1.5. */
export function relationshipStrokeWidth(lineWidth: number): number {
  return Math.max(1.5, lineWidth - 0.5);
}

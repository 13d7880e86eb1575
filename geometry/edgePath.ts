/** The edge styles a document can name; any other value draws as bezier. */
export const EDGE_STRAIGHT = 1;
export const EDGE_ORTHOGONAL = 2;

/**
 * SVG path data of a parent–child edge from the parent centre (x1, y1) to the child centre (x2, y2).
 * edgePath(2, 0, 0, 200, 100) is "M0,0 L100,0 L100,100 L200,100".
 */
export function edgePath(edgeStyle: number, x1: number, y1: number, x2: number, y2: number): string {
  const mx = (x1 + x2) / 2;
  if (edgeStyle === EDGE_STRAIGHT) return `M${x1},${y1} L${x2},${y2}`;
  if (edgeStyle === EDGE_ORTHOGONAL) return `M${x1},${y1} L${mx},${y1} L${mx},${y2} L${x2},${y2}`;
  return `M${x1},${y1} C${mx},${y1} ${mx},${y2} ${x2},${y2}`;
}

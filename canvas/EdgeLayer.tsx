import { memo } from "react";
import { argbToCss, RELATIONSHIP_COLOR, type MapDocument, type MapNode } from "../core/model";
import { edgePath } from "../geometry/edgePath";
import { relationshipStrokeWidth } from "../geometry/relationshipPath";
import { cutEdge, cutRelationship } from "../geometry/cutPath";
import type { EdgeItem, Rect } from "../geometry/culling";
import type { CrossLinkItem } from "../geometry/cullIndex";

export type { CrossLinkItem };

/** The rectangle curves are cut to, in canvas units: the drawn window, widened past caps and arrowheads. */
interface CutProps {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface EdgeProps extends CutProps {
  edgeStyle: number;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
  lineWidth: number;
}

// Primitive props only, so an edge whose ends did not move skips rendering.
const Edge = memo(function Edge({ edgeStyle, x1, y1, x2, y2, color, lineWidth, ...cut }: EdgeProps) {
  const drawn = cutEdge(edgeStyle, x1, y1, x2, y2, cut);
  if (!drawn) return null;
  return (
    <path
      className="edge"
      d={drawn.d}
      stroke={color}
      strokeWidth={lineWidth}
      strokeDashoffset={drawn.dashOffset === 0 ? undefined : drawn.dashOffset}
    />
  );
});

interface CrossLinkProps extends CutProps {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
  lineWidth: number;
}

const CrossLink = memo(function CrossLink({ x1, y1, x2, y2, color, lineWidth, ...cut }: CrossLinkProps) {
  const drawn = cutRelationship(x1, y1, x2, y2, cut);
  if (!drawn) return null;
  return (
    <path
      className="cross-link"
      d={drawn.d}
      stroke={color}
      strokeWidth={lineWidth}
      strokeDashoffset={drawn.dashOffset === 0 ? undefined : drawn.dashOffset}
      markerEnd={drawn.hasEnd ? `url(#${arrowId(color)})` : undefined}
    />
  );
});

/** The arrowhead marker id for one stroke colour; each colour gets its own filled marker. */
export const arrowId = (color: string) => `relArrow-${color.slice(1)}`;

interface Props {
  doc: MapDocument;
  edges: readonly EdgeItem[];
  crossLinks: readonly CrossLinkItem[];
  guide: { from: MapNode; to: MapNode } | null;
  /**
   * The drawn window in canvas units; the layer covers exactly it, and edges and cross-links that
   * reach far beyond it are cut a little outside it, so their far parts cost nothing.
   */
  area: Rect;
}

function EdgeLayerView({ doc, edges, crossLinks, guide, area }: Props) {
  const handDrawn = doc.handDrawnStyle === true;
  const arrowColors = [...new Set(crossLinks.map((c) => argbToCss(c.relationship.color ?? RELATIONSHIP_COLOR)))];
  // Past the window by more than a round cap and an arrowhead reach, so a cut end never shows.
  const pad = 6 * Math.max(relationshipStrokeWidth(doc.lineWidth), Number.isFinite(doc.lineWidth) ? doc.lineWidth : 0) + 4;
  const cut: CutProps = { left: area.left - pad, top: area.top - pad, right: area.right + pad, bottom: area.bottom + pad };
  return (
    <svg
      className={handDrawn ? "edge-layer hand-drawn" : "edge-layer"}
      style={{ left: area.left, top: area.top }}
      width={area.right - area.left}
      height={area.bottom - area.top}
      viewBox={`${area.left} ${area.top} ${area.right - area.left} ${area.bottom - area.top}`}
    >
      <defs>
        {arrowColors.map((color) => (
          <marker
            key={color}
            id={arrowId(color)}
            viewBox="0 0 10 10"
            refX="8.5"
            refY="5"
            markerWidth="6"
            markerHeight="6"
            markerUnits="strokeWidth"
            orient="auto"
          >
            <path d="M 0 0 L 10 5 L 0 10 z" fill={color} />
          </marker>
        ))}
      </defs>
      {/* Paths are the layer's own children, never grouped: WebKit repaints the whole bounds of a
          group when one of its children comes or goes, which for a group of all the edges was the
          canvas's full height at every added or removed topic; a path alone repaints its own. */}
      {edges.map(({ key, parent, child }) => (
        <Edge
          key={key}
          edgeStyle={doc.edgeStyle}
          x1={parent.position.dx}
          y1={parent.position.dy}
          x2={child.position.dx}
          y2={child.position.dy}
          color={argbToCss(parent.color)}
          lineWidth={doc.lineWidth}
          {...cut}
        />
      ))}
      {crossLinks.map(({ key, relationship, from, to }) => (
        <CrossLink
          key={key}
          x1={from.position.dx}
          y1={from.position.dy}
          x2={to.position.dx}
          y2={to.position.dy}
          color={argbToCss(relationship.color ?? RELATIONSHIP_COLOR)}
          lineWidth={relationshipStrokeWidth(doc.lineWidth)}
          {...cut}
        />
      ))}
      {guide && <DragGuideShapes from={guide.from} to={guide.to} />}
    </svg>
  );
}

function DragGuideShapes({ from, to }: { from: MapNode; to: MapNode }) {
  const d = edgePath(0, from.position.dx, from.position.dy, to.position.dx, to.position.dy);
  return (
    <g className="drag-guide">
      <path className="drag-guide-glow" d={d} />
      <path className="drag-guide-line" d={d} />
      <circle className="drag-guide-dot" cx={to.position.dx} cy={to.position.dy} r="6" />
    </g>
  );
}

export const EdgeLayer = memo(EdgeLayerView);

import { memo } from "react";
import { argbToCss, RELATIONSHIP_COLOR, type MapDocument, type MapNode, type Relationship } from "../core/model";
import { edgePath } from "./edgePath";
import { relationshipPath, relationshipStrokeWidth } from "./relationshipPath";
import type { EdgeItem, Rect } from "./culling";

export interface CrossLinkItem {
  key: string;
  relationship: Relationship;
  from: MapNode;
  to: MapNode;
}

interface EdgeProps {
  edgeStyle: number;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
  color: string;
}

// Primitive props only, so an edge whose ends did not move skips rendering.
const Edge = memo(function Edge({ edgeStyle, x1, y1, x2, y2, color }: EdgeProps) {
  return <path className="edge" d={edgePath(edgeStyle, x1, y1, x2, y2)} stroke={color} />;
});

/** The arrowhead marker id for one stroke colour; each colour gets its own filled marker. */
export const arrowId = (color: string) => `relArrow-${color.slice(1)}`;

interface Props {
  doc: MapDocument;
  edges: EdgeItem[];
  crossLinks: CrossLinkItem[];
  guide: { from: MapNode; to: MapNode } | null;
  /** The drawn window in canvas units; the layer covers exactly it, so far-reaching edges cost nothing beyond it. */
  area: Rect;
}

function EdgeLayerView({ doc, edges, crossLinks, guide, area }: Props) {
  const handDrawn = doc.handDrawnStyle === true;
  const arrowColors = [...new Set(crossLinks.map((c) => argbToCss(c.relationship.color ?? RELATIONSHIP_COLOR)))];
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
      <g className="edges" strokeWidth={doc.lineWidth}>
        {edges.map(({ key, parent, child }) => (
          <Edge
            key={key}
            edgeStyle={doc.edgeStyle}
            x1={parent.position.dx}
            y1={parent.position.dy}
            x2={child.position.dx}
            y2={child.position.dy}
            color={argbToCss(parent.color)}
          />
        ))}
      </g>
      <g className="cross-links" strokeWidth={relationshipStrokeWidth(doc.lineWidth)}>
        {crossLinks.map(({ key, relationship, from, to }) => {
          const color = argbToCss(relationship.color ?? RELATIONSHIP_COLOR);
          return (
            <path
              key={key}
              className="cross-link"
              d={relationshipPath(from.position.dx, from.position.dy, to.position.dx, to.position.dy)}
              stroke={color}
              markerEnd={`url(#${arrowId(color)})`}
            />
          );
        })}
      </g>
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

import { memo, type CSSProperties, type MouseEvent } from "react";
import { argbToCss, type MapNode } from "../core/model";
import { childIdsOf, isPresent } from "../core/access";
import { safeLinkUrl } from "../core/links";
import { fontStack } from "../core/metrics";
import { handDrawnAngle } from "../geometry/handDrawn";
import { CollapseControl } from "./CollapseControl";
import { CaptureBox } from "./CaptureBox";
import { EditBox } from "./EditBox";

export interface TopicBoxProps {
  node: MapNode;
  selected: boolean;
  dragged: boolean;
  dropTarget: boolean;
  editing: boolean;
  /** The primary selected topic carries the capture box while it is not edited. */
  primary: boolean;
  /** The capture box holds text or a composition: the title row makes room for it. */
  typedInto: boolean;
  handDrawn: boolean;
  /** False when the setting `performanceMode` removes topic shadows. */
  shadows: boolean;
  onToggleCollapse: (id: string) => void;
  onPress: (id: string, event: MouseEvent) => void;
  onDoubleClick: (id: string, event: MouseEvent) => void;
  onContextMenu: (id: string, event: MouseEvent) => void;
}

const radii: Record<string, string> = { rectangle: "4px", ellipse: "50%" };

/** Pictures are shown only from data URLs, so a map can never make the editor fetch anything. */
export function isPictureData(data: string | null | undefined): data is string {
  return isPresent(data) && /^data:image\//i.test(data);
}

function openLink(event: MouseEvent, url: string) {
  event.preventDefault();
  event.stopPropagation();
  window.open(url, "_blank", "noopener,noreferrer");
}

// A press on the link neither selects nor drags its topic.
const stopPress = (event: MouseEvent) => event.stopPropagation();

function TopicBoxView(props: TopicBoxProps) {
  const { node, selected, dragged, dropTarget, editing, primary, typedInto, handDrawn, shadows, onToggleCollapse } = props;
  const borderWidth = node.borderWidth ?? 1.5;
  const hasShadow = shadows && node.hasShadow !== false;
  const angle = handDrawn ? handDrawnAngle(node.id) : 0;
  const family = fontStack(node.fontFamily) ?? "var(--font-ui)";
  const textColor = node.textColor !== undefined ? argbToCss(node.textColor) : undefined;
  const link = isPresent(node.link) ? safeLinkUrl(node.link) : undefined;
  const childCount = childIdsOf(node).length;

  const classes = ["topic"];
  if (selected) classes.push("selected");
  if (dragged) classes.push("dragged");
  if (dropTarget) classes.push("drop-target");
  if (hasShadow) classes.push("shadowed");
  if (node.isCollapsed) classes.push("collapsed");
  if (editing) classes.push("editing");
  if (typedInto && !editing) classes.push("typed-into");

  const style: CSSProperties = {
    left: node.position.dx,
    top: node.position.dy,
    transform: angle ? `translate(-50%, -50%) rotate(${angle}deg)` : undefined,
    borderRadius: radii[node.shape ?? ""] ?? "18px",
    borderWidth: selected || dropTarget ? 2.5 : borderWidth,
    borderColor: selected ? "var(--accent)" : argbToCss(node.color),
    borderStyle: handDrawn ? "dashed" : "solid",
    fontFamily: family,
  };

  return (
    <div
      className={classes.join(" ")}
      data-id={node.id}
      style={style}
      onMouseDown={(e) => props.onPress(node.id, e)}
      onDoubleClick={(e) => props.onDoubleClick(node.id, e)}
      onContextMenu={(e) => props.onContextMenu(node.id, e)}
    >
      {editing ? (
        <EditBox fontSize={node.fontSize || 14} fontFamily={family} />
      ) : (
        <div className="topic-title">
          {isPresent(node.icon) && <span className="topic-icon">{node.icon}</span>}
          <span className="topic-text" style={{ fontSize: node.fontSize || 14, color: textColor }}>
            {node.text}
          </span>
        </div>
      )}
      {isPresent(node.subtitle) && (
        <div className="topic-subtitle" style={{ color: textColor }}>
          {node.subtitle}
        </div>
      )}
      {link !== undefined && (
        <a className="topic-link" href={link} onMouseDown={stopPress} onClick={(e) => openLink(e, link)} title={node.link ?? ""}>
          {node.link}
        </a>
      )}
      {isPictureData(node.imageData) && (
        <img
          className="topic-picture"
          src={node.imageData}
          alt=""
          draggable={false}
          onError={(e) => (e.currentTarget.style.display = "none")}
        />
      )}
      {isPresent(node.note) && <div className="topic-note">{node.note}</div>}
      {primary && !editing && <CaptureBox fontSize={node.fontSize || 14} fontFamily={family} />}
      {childCount > 0 && (
        <CollapseControl id={node.id} collapsed={node.isCollapsed === true} count={childCount} onToggle={onToggleCollapse} />
      )}
    </div>
  );
}

/** One topic box; unchanged topics keep their record, so the memo skips them on every redraw. */
export const TopicBox = memo(TopicBoxView);

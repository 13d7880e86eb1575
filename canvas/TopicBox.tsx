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
  /** The capture box holds text or a composition over this topic: its title row gives way. */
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

const textColorOf = (node: MapNode) => (node.textColor !== undefined ? argbToCss(node.textColor) : undefined);

type Look = Pick<TopicBoxProps, "node" | "selected" | "dragged" | "dropTarget" | "editing" | "typedInto" | "handDrawn" | "shadows">;

/** A topic box's classes, placement and font: the box itself and the capture box's host share them. */
function topicLook({ node, selected, dragged, dropTarget, editing, typedInto, handDrawn, shadows }: Look) {
  const borderWidth = node.borderWidth ?? 1.5;
  const hasShadow = shadows && node.hasShadow !== false;
  const angle = handDrawn ? handDrawnAngle(node.id) : 0;
  const family = fontStack(node.fontFamily) ?? "var(--font-ui)";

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
  return { classes, style, family };
}

/** What a topic box holds below its title row, which gives the box its size. */
function TopicDetails({ node, linkable }: { node: MapNode; linkable: boolean }) {
  const textColor = textColorOf(node);
  const link = isPresent(node.link) ? safeLinkUrl(node.link) : undefined;
  return (
    <>
      {isPresent(node.subtitle) && (
        <div className="topic-subtitle" style={{ color: textColor }}>
          {node.subtitle}
        </div>
      )}
      {link !== undefined && (
        <a
          className="topic-link"
          href={link}
          onMouseDown={linkable ? stopPress : undefined}
          onClick={linkable ? (e) => openLink(e, link) : undefined}
          title={node.link ?? ""}
        >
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
    </>
  );
}

function TopicTitle({ node }: { node: MapNode }) {
  const textColor = textColorOf(node);
  return (
    <div className="topic-title">
      {isPresent(node.icon) && <span className="topic-icon">{node.icon}</span>}
      <span className="topic-text" style={{ fontSize: node.fontSize || 14, color: textColor }}>
        {node.text}
      </span>
    </div>
  );
}

function TopicBoxView(props: TopicBoxProps) {
  const { node, editing, onToggleCollapse } = props;
  const { classes, style, family } = topicLook(props);
  const childCount = childIdsOf(node).length;
  return (
    <div
      className={classes.join(" ")}
      data-id={node.id}
      style={style}
      onMouseDown={(e) => props.onPress(node.id, e)}
      onDoubleClick={(e) => props.onDoubleClick(node.id, e)}
      onContextMenu={(e) => props.onContextMenu(node.id, e)}
    >
      {editing ? <EditBox fontSize={node.fontSize || 14} fontFamily={family} /> : <TopicTitle node={node} />}
      <TopicDetails node={node} linkable />
      {childCount > 0 && (
        <CollapseControl id={node.id} collapsed={node.isCollapsed === true} count={childCount} onToggle={onToggleCollapse} />
      )}
    </div>
  );
}

/**
 * The capture box over the primary selected topic, in a host laid out as that topic's box is (the
 * same classes, place and content, none of it drawn), so the box covers the topic exactly. The
 * host stays while the selection moves from topic to topic, and, inactive where it last was,
 * while no topic takes typing: the field keeps the focus, where a field inside each topic's box
 * would be removed while focused and another focused, which costs the web view some 25 ms of
 * every selection change.
 */
function CaptureHostView({ node, handDrawn, active }: Pick<TopicBoxProps, "node" | "handDrawn"> & { active: boolean }) {
  const look = { node, handDrawn, selected: true, dragged: false, dropTarget: false, editing: false, typedInto: false, shadows: false };
  const { style, family } = topicLook(look);
  return (
    <div className="capture-host" style={style}>
      <TopicTitle node={node} />
      <TopicDetails node={node} linkable={false} />
      <CaptureBox fontSize={node.fontSize || 14} fontFamily={family} topicId={active ? node.id : null} />
    </div>
  );
}

// Every pan and zoom frame draws the canvas view again; its topic and flags stay the same, and a
// field drawn again has React write some of its attributes again (its name, twice) for nothing.
export const CaptureHost = memo(CaptureHostView);

/** One topic box; unchanged topics keep their record, so the memo skips them on every redraw. */
export const TopicBox = memo(TopicBoxView);

import { useRef } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { DEFAULT_BORDER_WIDTH, DEFAULT_FONT_SIZE, type MapNode } from "../../core/model";
import { fields } from "../../workspace/fields";
import { shapeKey } from "../../workspace/labelKeys";
import { emojiCategories, emojiCategory } from "../data/emojiCategories";
import { branchPalette, textColors, topicShapes } from "../data/topicStyles";
import { Icon } from "../ribbon/icons";
import { keepFocus, useCommand } from "../useCommand";
import { useText } from "../useLocale";
import { ColorDots, FieldRow, PanelSlider, PanelToggle, SwatchRow } from "./controls";
import { FontList } from "./FontList";

const finite = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? v : fallback);

function IconPicker({ topic }: { topic: MapNode }) {
  const { locale } = useText();
  const categoryId = useEditor((s) => s.shell.iconCategory);
  const setCategory = useCommand("setIconCategory");
  const toggleIcon = useCommand("toggleTopicIcon");
  const category = emojiCategory(categoryId);
  const ja = locale.startsWith("ja");
  return (
    <>
      <div className="category-chips">
        {emojiCategories.map((c) => (
          <button key={c.id} type="button" tabIndex={-1} data-category={c.id} className={c.id === category.id ? "chip active" : "chip"}
            onMouseDown={keepFocus} onClick={() => setCategory.run(c.id)}>
            {ja ? c.labelJa : c.labelEn}
          </button>
        ))}
      </div>
      <SwatchRow className="emoji-grid">
        {category.emojis.map((emoji) => (
          <button key={emoji} type="button" data-emoji={emoji} className={topic.icon === emoji ? "emoji active" : "emoji"}
            onMouseDown={keepFocus} onClick={() => toggleIcon.run(emoji)}>
            {emoji}
          </button>
        ))}
      </SwatchRow>
    </>
  );
}

/**
 * The node style tab: shown for the primary topic; every control but the icons styles the whole map.
 * While no topic is selected the controls stay laid out, hidden under the hint, showing the last
 * topic: an undo that takes the selected topic away and the redo that brings it back then only
 * repaint them, where building them again cost a frame's worth of layout (the icon grid alone is
 * some hundred buttons of emoji).
 */
export function NodeStyleTab() {
  const { t } = useText();
  const selected = useEditor((s) => {
    const id = s.live.primarySelection;
    return id !== null && Object.hasOwn(s.live.document.nodes, id) ? s.live.document.nodes[id] : undefined;
  });
  const last = useRef<MapNode | undefined>(undefined);
  if (selected) last.current = selected;
  const topic = selected ?? last.current;
  if (!topic) return <p className="panel-hint">{t("selectNode")}</p>;
  return (
    <>
      {!selected && <p className="panel-hint panel-hint-over">{t("selectNode")}</p>}
      <div className={selected ? "node-style" : "node-style idle"} aria-hidden={!selected}>
        <NodeStyleControls topic={topic} />
      </div>
    </>
  );
}

function NodeStyleControls({ topic }: { topic: MapNode }) {
  const { t } = useText();
  const fontSize = finite(topic.fontSize, DEFAULT_FONT_SIZE);
  const borderWidth = finite(topic.borderWidth, DEFAULT_BORDER_WIDTH);
  const shape = typeof topic.shape === "string" && topic.shape !== "" ? topic.shape : "rounded-rectangle";
  return (
    <>
      <div className="node-style-header">
        <span className="node-style-icon"><Icon name="addChild" /></span>
        <HeaderTitle text={typeof topic.text === "string" ? topic.text : ""} />
      </div>
      <PanelSlider field={fields.fontSize} label={`${t("fontSize")} (${fontSize}px)`} min={10} max={28} step={1} value={fontSize} />
      <FieldRow label={t("fontFamily")}>
        <FontList field={fields.fontFamily} value={topic.fontFamily} label={t("fontFamily")} />
      </FieldRow>
      <PanelSlider field={fields.borderWidth} label={`${t("borderWidth")} (${borderWidth})`} min={0} max={5} step={0.5} value={borderWidth} />
      <PanelToggle field={fields.shadow} label={t("shadow")} checked={topic.hasShadow !== false} />
      <FieldRow label={t("nodeShape")}>
        <ShapeButtons current={shape} />
      </FieldRow>
      <FieldRow label={t("borderColor")}>
        <ColorDots field={fields.borderColor} colors={branchPalette} value={topic.color} />
      </FieldRow>
      <FieldRow label={t("textColor")}>
        <ColorDots field={fields.textColor} colors={textColors} value={topic.textColor} />
      </FieldRow>
      <FieldRow label={t("icon")}>
        <IconPicker topic={topic} />
      </FieldRow>
    </>
  );
}

/**
 * The topic's title at the head of the controls, on one line. A read-only field rather than a span:
 * in WebKit a span whose text changed with every change of selection cost the window some 20 ms
 * of rendering each time at 10,000 topics, a field's text next to nothing. Neither the pointer nor
 * the keyboard reaches it, so the focus stays where typing goes.
 */
function HeaderTitle({ text }: { text: string }) {
  return <input className="node-style-title" readOnly tabIndex={-1} value={text.replace(/\s+/g, " ")} />;
}

function ShapeButtons({ current }: { current: string }) {
  const { t } = useText();
  const editor = useEditorObject();
  return (
    <SwatchRow className="shape-buttons">
      {topicShapes.map((shape) => (
        <button key={shape} type="button" data-shape={shape} data-tooltip={t(shapeKey(shape))} aria-label={t(shapeKey(shape))}
          className={shape === current ? "shape-button active" : "shape-button"} onMouseDown={keepFocus}
          onClick={() => fields.shape.write(editor, shape)}>
          <span className={`shape-preview ${shape}`} />
        </button>
      ))}
    </SwatchRow>
  );
}

import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { FONT_FAMILIES } from "../../core/metrics";
import { CommitField } from "../controls/CommitField";
import { CommitSlider } from "../controls/CommitSlider";
import { useText } from "../useText";

/**
 * The topic popover that a right click on a topic opens: its title, add and delete buttons, the
 * topic's text, font size, font, subtitle and note, and the map's spacing. Every change is one
 * commit; presses inside it never reach the canvas.
 */
export function Popover() {
  const editor = useEditorObject();
  const { ja } = useText();
  const popover = useEditor((s) => s.popover);
  const node = useEditor((s) => (s.popover ? s.live.document.nodes[s.popover.id] : undefined));
  const spacingH = useEditor((s) => s.live.document.nodeSpacingH);
  const spacingV = useEditor((s) => s.live.document.nodeSpacingV);
  if (!popover || !node) return null;
  const id = popover.id;
  const write = (patch: Record<string, unknown>) => editor.run("updateNode", id, patch);
  const fontSize = node.fontSize || 14;
  const family = FONT_FAMILIES.includes(node.fontFamily as (typeof FONT_FAMILIES)[number]) ? node.fontFamily! : "default";
  return (
    <div
      className="popover"
      role="menu"
      aria-label={ja("ノード設定メニュー", "Node settings menu")}
      style={{ left: popover.x, top: popover.y }}
      onMouseDown={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.preventDefault()}
    >
      <div className="popover-title">{node.text}</div>
      <div className="popover-section popover-buttons">
        <button type="button" className="button-primary" onClick={() => editor.run("popoverAction", "addChild")}>
          {ja("子ノード追加", "Add Child")}
        </button>
        <button type="button" className="button-primary" onClick={() => editor.run("popoverAction", "addSibling")}>
          {ja("兄弟ノード追加", "Add Sibling")}
        </button>
        <button type="button" className="button-secondary" onClick={() => editor.run("popoverAction", "deleteNode")}>
          {ja("削除", "Delete")}
        </button>
      </div>
      <div className="popover-section">
        <label className="field">
          <span className="field-label">{ja("本文", "Text")}</span>
          <CommitField
            value={node.text}
            placeholder={ja("テキストを入力", "Enter text")}
            onCommit={(text) => write({ text: text === "" ? ja("新しいトピック", "New Topic") : text })}
          />
        </label>
        <CommitSlider
          label={ja("フォントサイズ", "Font size")}
          unit="px"
          value={fontSize}
          min={10}
          max={28}
          onCommit={(value) => write({ fontSize: value })}
        />
        <label className="field">
          <span className="field-label">{ja("フォント", "Font family")}</span>
          <select className="field-input" value={family} onChange={(e) => write({ fontFamily: e.currentTarget.value })}>
            {FONT_FAMILIES.map((name) => (
              <option key={name} value={name}>
                {name === "default" ? ja("デフォルト", "Default") : name}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span className="field-label">{ja("サブタイトル", "Subtitle")}</span>
          <CommitField
            value={node.subtitle ?? ""}
            placeholder={ja("サブタイトルを入力", "Enter subtitle")}
            onCommit={(text) => write({ subtitle: text === "" ? null : text })}
          />
        </label>
        <label className="field">
          <span className="field-label">{ja("ノート", "Note")}</span>
          <CommitField
            multiline
            value={node.note ?? ""}
            placeholder={ja("メモを入力", "Enter note")}
            onCommit={(text) => write({ note: text === "" ? null : text })}
          />
        </label>
      </div>
      <div className="popover-section">
        <CommitSlider
          label={ja("ノード間隔(横)", "Horizontal spacing")}
          value={spacingH}
          min={100}
          max={400}
          onCommit={(value) => editor.run("updateFile", { nodeSpacingH: value })}
        />
        <CommitSlider
          label={ja("ノード間隔(縦)", "Vertical spacing")}
          value={spacingV}
          min={30}
          max={150}
          onCommit={(value) => editor.run("updateFile", { nodeSpacingV: value })}
        />
      </div>
      <div className="popover-section popover-buttons">
        {(
          [
            ["nodeStyle", ja("右パネル: ノード", "Panel: Node")],
            ["notes", ja("右パネル: ノート", "Panel: Notes")],
            ["spacing", ja("右パネル: 間隔", "Panel: Spacing")],
          ] as const
        ).map(([tab, label]) => (
          <button
            key={tab}
            type="button"
            className="button-secondary"
            onClick={() => {
              editor.run("openPanel", tab);
              editor.run("closePopover");
            }}
          >
            {label}
          </button>
        ))}
      </div>
    </div>
  );
}

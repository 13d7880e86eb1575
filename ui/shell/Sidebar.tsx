import { memo, useCallback } from "react";
import { useDerived, useEditor, useEditorObject } from "../../canvas/useEditor";
import { argbToCss, type MapNode } from "../../core/model";
import { useText } from "../useText";

/** The outline of the root's tree at the left of the canvas; a click selects, Shift toggles. */
export function Sidebar() {
  const editor = useEditorObject();
  const { t } = useText();
  const open = useEditor((s) => s.sidebarOpen);
  const selection = useEditor((s) => s.live.selection);
  const rows = useDerived((store) => store.outlineRows());
  const onSelect = useCallback((id: string, shift: boolean) => editor.run("selectFromOutline", id, shift), [editor]);
  if (!open) {
    return (
      <button
        type="button"
        className="sidebar-tab"
        title={t("sidebar")}
        tabIndex={-1}
        onMouseDown={(e) => e.preventDefault()}
        onClick={() => editor.run("toggleSidebar")}
      >
        ›
      </button>
    );
  }
  const active = new Set(selection);
  return (
    <aside className="sidebar">
      <div className="sidebar-header">
        <span className="sidebar-heading">{t("outline")}</span>
        <button
          type="button"
          className="panel-collapse"
          title={t("sidebar")}
          tabIndex={-1}
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => editor.run("toggleSidebar")}
        >
          ‹
        </button>
      </div>
      <div className="outline">
        {rows.map(({ node, depth }) => (
          <OutlineRow key={node.id} node={node} depth={depth} active={active.has(node.id)} onSelect={onSelect} />
        ))}
      </div>
    </aside>
  );
}

interface OutlineRowProps {
  node: MapNode;
  depth: number;
  active: boolean;
  onSelect(id: string, shift: boolean): void;
}

// A map of thousands of topics lists thousands of rows; an edit replaces few topic records, so
// memoised on its record, depth and mark, a row draws again only when its topic changed.
const OutlineRow = memo(function OutlineRow({ node, depth, active, onSelect }: OutlineRowProps) {
  return (
    <div
      className={active ? "outline-row active" : "outline-row"}
      style={{ paddingLeft: 6 + 10 * depth }}
      onMouseDown={(e) => e.preventDefault()}
      onClick={(e) => onSelect(node.id, e.shiftKey)}
    >
      <span className="outline-dot" style={{ background: argbToCss(node.color) }} />
      <span className="outline-text">{node.text.replace(/\n/g, " ")}</span>
    </div>
  );
});

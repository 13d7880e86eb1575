import { useDerived, useEditor, useEditorObject } from "../../canvas/useEditor";
import { argbToCss } from "../../core/model";
import { useText } from "../useText";

/** The outline of the root's tree at the left of the canvas; a click selects, Shift toggles. */
export function Sidebar() {
  const editor = useEditorObject();
  const { t } = useText();
  const open = useEditor((s) => s.sidebarOpen);
  const selection = useEditor((s) => s.live.selection);
  const rows = useDerived((store) => store.outlineRows());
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
          <div
            key={node.id}
            className={active.has(node.id) ? "outline-row active" : "outline-row"}
            style={{ paddingLeft: 6 + 10 * depth }}
            onMouseDown={(e) => e.preventDefault()}
            onClick={(e) => editor.run("selectFromOutline", node.id, e.shiftKey)}
          >
            <span className="outline-dot" style={{ background: argbToCss(node.color) }} />
            <span className="outline-text">{node.text.replace(/\n/g, " ")}</span>
          </div>
        ))}
      </div>
    </aside>
  );
}

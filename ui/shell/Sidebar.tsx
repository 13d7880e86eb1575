import { memo, useCallback, useDeferredValue, useState, type UIEvent } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { argbToCss, type MapNode } from "../../core/model";
import { useText } from "../useText";
import type { OutlineRows } from "../../geometry/visibility";

/** The height of a one-line row and the gap below it; longer titles wrap into taller rows. */
const ROW_PITCH = 31;
/** Rows drawn beyond the visible ones on either side. */
const OVERSCAN = 20;
const NO_ROWS: OutlineRows = { nodes: [], depths: [] };

/**
 * The outline of the root's tree at the left of the canvas; a click selects, Shift toggles. A map
 * of thousands of topics would give thousands of rows, so only the rows around the scrolled-to
 * place are drawn, between two spacers that stand for the others at one line each. The rows
 * drawn begin where the spacer above ends and are at least one line each, so they always fill
 * the visible part.
 */
export function Sidebar() {
  const editor = useEditorObject();
  const { t } = useText();
  const open = useEditor((s) => s.sidebarOpen);
  const selection = useEditor((s) => s.live.selection);
  // The rows follow the document a render later than the canvas: an edit's frame draws the map,
  // and the outline of a large map is listed again in the background. A closed sidebar asks for
  // no rows, so edits do not build them for nothing.
  const doc = useDeferredValue(useEditor((s) => s.live.document));
  const rows = open ? editor.store.outlineRows(doc) : NO_ROWS;
  const onSelect = useCallback((id: string, shift: boolean) => editor.run("selectFromOutline", id, shift), [editor]);
  // The scrolled-to place within the outline and the visible height, in pixels.
  const [view, setView] = useState({ top: 0, height: 2000 });
  const onScroll = useCallback((e: UIEvent<HTMLElement>) => {
    const aside = e.currentTarget;
    const outline = aside.querySelector<HTMLElement>(".outline");
    const top = Math.max(0, aside.scrollTop - (outline?.offsetTop ?? 0));
    const height = aside.clientHeight;
    setView((v) => (v.top === top && v.height === height ? v : { top, height }));
  }, []);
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
  const from = Math.max(0, Math.floor(view.top / ROW_PITCH) - OVERSCAN);
  const count = rows.nodes.length;
  const to = Math.min(count, from + Math.ceil(view.height / ROW_PITCH) + 2 * OVERSCAN);
  return (
    <aside className="sidebar" onScroll={onScroll}>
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
        {from > 0 && <div className="outline-spacer" style={{ height: from * ROW_PITCH - 6 }} />}
        {rows.nodes.slice(from, to).map((node, i) => (
          <OutlineRow key={node.id} node={node} depth={rows.depths[from + i]} active={active.has(node.id)} onSelect={onSelect} />
        ))}
        {to < count && <div className="outline-spacer" style={{ height: (count - to) * ROW_PITCH - 6 }} />}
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

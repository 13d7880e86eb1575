import { memo, type MouseEvent } from "react";

interface Props {
  id: string;
  collapsed: boolean;
  count: number;
  onToggle: (id: string) => void;
}

// The press is consumed whole: no selection, no drag, no focus change.
function consume(event: MouseEvent) {
  event.preventDefault();
  event.stopPropagation();
}

function CollapseControlView({ id, collapsed, count, onToggle }: Props) {
  return (
    <button
      type="button"
      className={collapsed ? "collapse-control is-collapsed" : "collapse-control"}
      tabIndex={-1}
      onMouseDown={consume}
      onDoubleClick={consume}
      onClick={(e) => {
        consume(e);
        onToggle(id);
      }}
    >
      <svg viewBox="0 0 24 24" width="12" height="12" aria-hidden="true">
        <polyline points={collapsed ? "9,6 15,12 9,18" : "6,9 12,15 18,9"} />
      </svg>
      {collapsed && <span className="collapse-count">{count}</span>}
    </button>
  );
}

export const CollapseControl = memo(CollapseControlView);

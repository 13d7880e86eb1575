import type { ReactNode } from "react";
import { useEditorObject } from "../../canvas/useEditor";

/** A modal dialog over a dimmed backdrop; a click on the backdrop closes it, clicks inside do not. */
export function Dialog({ title, children, className }: { title: string; children: ReactNode; className?: string }) {
  const editor = useEditorObject();
  return (
    <div className="dialog-backdrop" onMouseDown={(e) => e.target === e.currentTarget && editor.run("closeDialog")}>
      <div className={className ? `dialog ${className}` : "dialog"} role="dialog" aria-modal="true" aria-label={title}>
        <div className="dialog-title">{title}</div>
        {children}
      </div>
    </div>
  );
}

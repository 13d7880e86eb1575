import { useEffect, type ReactNode } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { panelTabs, type PanelTab } from "../../workspace/shell";
import { keepFocus, useCommand } from "../useCommand";
import { useText } from "../useLocale";
import { BackgroundTab } from "./BackgroundTab";
import { NodeStyleTab } from "./NodeStyleTab";
import { NotesTab } from "./NotesTab";
import { SpacingTab } from "./SpacingTab";
import { ThemeTab } from "./ThemeTab";
import "./panel.css";

const bodies: Record<PanelTab, () => ReactNode> = {
  nodeStyle: () => <NodeStyleTab />,
  spacing: () => <SpacingTab />,
  theme: () => <ThemeTab />,
  background: () => <BackgroundTab />,
  notes: () => <NotesTab />,
};

/**
 * The format panel at the right of the main row, and the small tab that opens it again while it
 * is closed. Switching tabs, closing and opening change no document.
 */
export function FormatPanel() {
  const editor = useEditorObject();
  const { t } = useText();
  const open = useEditor((s) => s.shell.panelOpen);
  const tab = useEditor((s) => s.shell.panelTab);
  const setTab = useCommand("setPanelTab");
  const toggle = useCommand("togglePanel");

  // A press outside the panel ends typing in one of its fields before the press acts (a press on a
  // topic keeps the focus where it is, so the field would otherwise never lose it).
  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const active = document.activeElement;
      if (!(active instanceof HTMLElement) || !active.closest(".format-panel")) return;
      if (e.target instanceof Node && active.closest(".format-panel")?.contains(e.target)) return;
      active.blur();
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [editor]);

  return (
    <>
      {!open && (
        <button type="button" tabIndex={-1} className="panel-open-tab" title={t("settingsPanel")} onMouseDown={keepFocus} onClick={() => toggle.run()}>
          ‹
        </button>
      )}
      <aside className={open ? "format-panel" : "format-panel closed"} aria-hidden={!open}>
        {open && (
          <>
            <div className="panel-header">
              <div className="panel-tabs">
                {panelTabs.map((id) => (
                  <button key={id} type="button" tabIndex={-1} data-panel-tab={id} className={id === tab ? "panel-tab active" : "panel-tab"}
                    onMouseDown={keepFocus} onClick={() => setTab.run(id)}>
                    {t(id)}
                  </button>
                ))}
              </div>
              <button type="button" tabIndex={-1} className="panel-close" title={t("settingsPanel")} onMouseDown={keepFocus} onClick={() => toggle.run()}>
                ›
              </button>
            </div>
            <div className="panel-body">{bodies[tab]()}</div>
          </>
        )}
      </aside>
    </>
  );
}

import { useState, type DragEvent } from "react";
import { useEditor, useEditorObject } from "../canvas/useEditor";
import { translate } from "../strings/translate";
import { effectiveLocale } from "../workspace/settings";

/**
 * The tab strip of the editor screen: the toggle, the Home button, the tabs and "+", on top or
 * on the left as the settings say. Tabs are reordered by dragging one onto another.
 */
export function TabBar() {
  const editor = useEditorObject();
  const tabs = useEditor((s) => s.workspace.tabs);
  const activeTabId = useEditor((s) => s.workspace.activeTabId);
  const left = useEditor((s) => s.settings.tabBarPosition === "left");
  const shown = useEditor((s) => s.settings.showTabBar !== false);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  const [drag, setDrag] = useState<{ dragged: string; target: string } | null>(null);
  const t = (key: Parameters<typeof translate>[1]) => translate(locale, key);

  const glyph = left ? (shown ? "‹" : "›") : shown ? "▴" : "▾";
  const className = `tab-bar ${left ? "tab-bar-left" : "tab-bar-top"}${shown ? "" : " collapsed"}`;

  const startDrag = (id: string) => (event: DragEvent) => {
    event.dataTransfer.setData("text/plain", id);
    event.dataTransfer.effectAllowed = "move";
    setDrag({ dragged: id, target: id });
  };
  const overTab = (id: string) => (event: DragEvent) => {
    if (!drag) return;
    event.preventDefault();
    if (id !== drag.dragged && id !== drag.target) setDrag({ ...drag, target: id });
  };
  const endDrag = () => {
    if (drag && drag.dragged !== drag.target) editor.run("moveTab", drag.dragged, drag.target);
    setDrag(null);
  };

  return (
    <nav className={className} aria-label="Tabs">
      <button type="button" className="tab-bar-toggle" title={t(shown ? "collapse" : "expand")} onClick={() => editor.run("toggleTabBar")}>
        {glyph}
      </button>
      {shown && (
        <>
          <button type="button" className="tab-bar-home" onClick={() => editor.run("goHome")}>
            {t("home")}
          </button>
          <div className="tab-list" role="tablist" onDragOver={(event) => drag && event.preventDefault()} onDrop={(event) => event.preventDefault()}>
            {tabs.map((tab) => {
              const classes = ["tab"];
              if (tab.id === activeTabId) classes.push("active");
              if (drag?.dragged === tab.id && drag.target !== tab.id) classes.push("dragging");
              if (drag && drag.target === tab.id && drag.dragged !== tab.id) classes.push("drop-target");
              return (
                <div
                  key={tab.id}
                  className={classes.join(" ")}
                  role="tab"
                  aria-selected={tab.id === activeTabId}
                  data-tab-id={tab.id}
                  title={tab.title}
                  draggable
                  onClick={() => editor.run("activateTab", tab.id)}
                  onDragStart={startDrag(tab.id)}
                  onDragEnter={overTab(tab.id)}
                  onDragOver={overTab(tab.id)}
                  onDrop={(event) => event.preventDefault()}
                  onDragEnd={endDrag}
                >
                  <span className="tab-title">{tab.title}</span>
                  <button
                    type="button"
                    className="tab-close"
                    aria-label="×"
                    onClick={(event) => {
                      event.stopPropagation();
                      void editor.run("closeTab", tab.id);
                    }}
                  >
                    ×
                  </button>
                </div>
              );
            })}
          </div>
          <button type="button" className="tab-bar-new" onClick={() => editor.run("newTab")}>
            +
          </button>
        </>
      )}
    </nav>
  );
}

import { useEditor, useEditorObject } from "../canvas/useEditor";
import { translate } from "../strings/translate";
import { effectiveLocale } from "../workspace/settings";

/** The home screen: create a map, resume work, or pick one of the open tabs. Always light. */
export function HomeScreen() {
  const editor = useEditorObject();
  const tabs = useEditor((s) => s.workspace.tabs);
  const states = useEditor((s) => s.workspace.tabStates);
  const activeTabId = useEditor((s) => s.workspace.activeTabId);
  const activeSaved = useEditor((s) => s.live.isSaved);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  const t = (key: Parameters<typeof translate>[1]) => translate(locale, key);
  return (
    <div className="home-screen">
      <div className="home-column">
        <section className="home-card">
          <div className="home-caption">Workspace</div>
          <h1 className="home-title">Nodeloom</h1>
          <p className="home-description">{t("homeDescription")}</p>
          <div className="home-buttons">
            <button type="button" className="button-primary home-create" onClick={() => editor.run("newTab")}>
              {t("homeCreateNew")}
            </button>
            <button type="button" className="button-secondary home-settings" onClick={() => editor.run("openSettings")}>
              {t("settings")}
            </button>
            {tabs.length > 0 && (
              <button type="button" className="button-secondary home-resume" onClick={() => editor.run("resumeWork")}>
                {t("homeResume")}
              </button>
            )}
          </div>
          <div className="home-glow" aria-hidden="true" />
        </section>
        {tabs.length > 0 && (
          <section className="home-tabs">
            <div className="home-tabs-heading">{t("homeRecentTabs")}</div>
            {tabs.map((tab) => {
              // The home screen shows the stored states; the active tab's was stored on the way here.
              const saved = tab.id === activeTabId ? activeSaved : states[tab.id]?.isSaved === true;
              return (
                <button type="button" key={tab.id} className="home-tab" data-tab-id={tab.id} onClick={() => editor.run("activateTab", tab.id)}>
                  <span className="home-tab-title">{tab.title}</span>
                  <span className={saved ? "badge saved" : "badge unsaved"}>{t(saved ? "saved" : "unsaved")}</span>
                </button>
              );
            })}
          </section>
        )}
      </div>
    </div>
  );
}

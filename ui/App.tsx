import type { CSSProperties } from "react";
import { CanvasView } from "../canvas/CanvasView";
import { HomeScreen } from "./HomeScreen";
import { InputHandlers } from "./InputHandlers";
import { TabBar } from "./TabBar";
import { FindDialog } from "./shell/FindDialog";
import { Popover } from "./shell/Popover";
import { RenameDialog } from "./shell/RenameDialog";
import { SettingsDialog } from "./shell/SettingsDialog";
import { Sidebar } from "./shell/Sidebar";
import { StatusBar } from "./shell/StatusBar";
import { Notices } from "./Notices";
import { UnsavedPrompt } from "./UnsavedPrompt";
import { RestorePrompt } from "./RestorePrompt";
import { themeVariables } from "./theme/tokens";
import { BesideCanvas, useEditor } from "../canvas/useEditor";
import { Ribbon } from "./ribbon/Ribbon";
import { FormatPanel } from "./panel/FormatPanel";
import { effectiveLocale } from "../workspace/settings";

/** Languages written from right to left: the window's layout mirrors for them, the map does not. */
function isRightToLeft(locale: string): boolean {
  return /^(ar|he|fa|ur)(-|$)/.test(locale);
}

/** The window: the editor's application area around the canvas, in the appearance in force. */
export function App() {
  const screen = useEditor((s) => s.workspace.screen);
  const dark = useEditor((s) => s.settings.darkMode === true && s.workspace.screen === "editor");
  const reduceMotion = useEditor((s) => s.settings.reduceMotion === true);
  const tabBarLeft = useEditor((s) => s.settings.tabBarPosition === "left");
  const dialog = useEditor((s) => s.dialog);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  return (
    <div
      className={"app-root" + (screen === "home" ? " on-home" : "") + (reduceMotion ? " reduce-motion" : "")}
      data-theme={dark ? "dark" : "light"}
      dir={isRightToLeft(locale) ? "rtl" : "ltr"}
      lang={locale}
      style={themeVariables(dark) as CSSProperties}
    >
      <InputHandlers />
      {screen === "home" && <HomeScreen />}
      {screen === "editor" && (
        <div className={tabBarLeft ? "editor-screen tabs-left" : "editor-screen tabs-top"}>
          <BesideCanvas>
            <TabBar />
          </BesideCanvas>
          <main className="app-area">
            <BesideCanvas>
              <Ribbon />
            </BesideCanvas>
            <div className="main-row">
              <BesideCanvas>
                <Sidebar />
              </BesideCanvas>
              <CanvasView />
              <BesideCanvas later>
                <FormatPanel />
              </BesideCanvas>
            </div>
            <BesideCanvas>
              <StatusBar />
            </BesideCanvas>
          </main>
        </div>
      )}
      {dialog === "find" && <FindDialog />}
      {dialog === "rename" && <RenameDialog />}
      {dialog === "settings" && <SettingsDialog />}
      <Popover />
      <Notices />
      <UnsavedPrompt />
      <RestorePrompt />
    </div>
  );
}

import type { CSSProperties } from "react";
import { CanvasView } from "../canvas/CanvasView";
import { HomeScreen } from "./HomeScreen";
import { InputHandlers } from "./InputHandlers";
import { TabBar } from "./TabBar";
import { themeVariables } from "./theme/tokens";
import { useEditor } from "../canvas/useEditor";

/** The window: the editor's application area around the canvas, in the appearance in force. */
export function App() {
  const screen = useEditor((s) => s.workspace.screen);
  const dark = useEditor((s) => s.settings.darkMode === true && s.workspace.screen === "editor");
  const reduceMotion = useEditor((s) => s.settings.reduceMotion === true);
  const tabBarLeft = useEditor((s) => s.settings.tabBarPosition === "left");
  return (
    <div
      className={reduceMotion ? "app-root reduce-motion" : "app-root"}
      data-theme={dark ? "dark" : "light"}
      style={themeVariables(dark) as CSSProperties}
    >
      <InputHandlers />
      {screen === "home" && <HomeScreen />}
      {screen === "editor" && (
        <div className={tabBarLeft ? "editor-screen tabs-left" : "editor-screen tabs-top"}>
          <TabBar />
          <main className="app-area">
            <div className="main-row">
              <CanvasView />
            </div>
          </main>
        </div>
      )}
    </div>
  );
}

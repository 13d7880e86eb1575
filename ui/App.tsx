import type { CSSProperties } from "react";
import { CanvasView } from "../canvas/CanvasView";
import { InputHandlers } from "./InputHandlers";
import { Notices } from "./Notices";
import { UnsavedPrompt } from "./UnsavedPrompt";
import { themeVariables } from "./theme/tokens";
import { useEditor } from "../canvas/useEditor";

/** The window: the editor's application area around the canvas, in the appearance in force. */
export function App() {
  const screen = useEditor((s) => s.workspace.screen);
  const dark = useEditor((s) => s.settings.darkMode === true && s.workspace.screen === "editor");
  const reduceMotion = useEditor((s) => s.settings.reduceMotion === true);
  return (
    <div
      className={reduceMotion ? "app-root reduce-motion" : "app-root"}
      data-theme={dark ? "dark" : "light"}
      style={themeVariables(dark) as CSSProperties}
    >
      <InputHandlers />
      {screen === "editor" && (
        <main className="app-area">
          <div className="main-row">
            <CanvasView />
          </div>
        </main>
      )}
      <Notices />
      <UnsavedPrompt />
    </div>
  );
}

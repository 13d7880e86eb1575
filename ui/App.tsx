import type { CSSProperties } from "react";
import { CanvasView } from "../canvas/CanvasView";
import { InputHandlers } from "./InputHandlers";
import { FindDialog } from "./shell/FindDialog";
import { Popover } from "./shell/Popover";
import { RenameDialog } from "./shell/RenameDialog";
import { Sidebar } from "./shell/Sidebar";
import { StatusBar } from "./shell/StatusBar";
import { themeVariables } from "./theme/tokens";
import { useEditor } from "../canvas/useEditor";

/** The window: the editor's application area around the canvas, in the appearance in force. */
export function App() {
  const screen = useEditor((s) => s.workspace.screen);
  const dark = useEditor((s) => s.settings.darkMode === true && s.workspace.screen === "editor");
  const reduceMotion = useEditor((s) => s.settings.reduceMotion === true);
  const dialog = useEditor((s) => s.dialog);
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
            <Sidebar />
            <CanvasView />
          </div>
          <StatusBar />
        </main>
      )}
      {dialog === "find" && <FindDialog />}
      {dialog === "rename" && <RenameDialog />}
      <Popover />
    </div>
  );
}

import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createEditor, type Editor } from "../workspace/editor";
import { setBeforeCloseHandler, setConfirmCloseHandler, setDropHandler } from "../workspace/hostBridge";
import { confirmWindowClose } from "../workspace/tabs";
import { createKeeper } from "../workspace/keeper";
import { saveTabQuietly } from "../workspace/fileCommands";
import { restoreSession } from "../workspace/session";
import { markSaved } from "../workspace/history";
import { EditorProvider } from "../canvas/useEditor";
import { App } from "./App";
import { copyRecordsBySpreading } from "../core/layout";
import { browserPlatform, runsInJavaScriptCore, fetchDroppedContents } from "./platform/browserPlatform";
import { openStorage } from "./platform/indexedDbStorage";
import "./styles.css";

// Start-up marks, read by the start-up benchmark through the test build; a mark costs nothing
// worth counting.
const mark = (name: string) => performance.mark(`nodeloom:${name}`);

async function start() {
  mark("evaluated");
  copyRecordsBySpreading(runsInJavaScriptCore());
  const storage = await openStorage();
  mark("storage");
  const platform = browserPlatform(storage);
  const editor = createEditor(platform);
  mark("editor");
  setDropHandler((name, contents, size, error) => void editor.run("openDroppedFile", name, contents, size, error), fetchDroppedContents);
  let afterStart: ((editor: Editor) => void) | null = null;
  if (import.meta.env.MODE === "e2e") {
    const hooks = await import("./testHooks");
    hooks.installTestHooks(editor);
    afterStart = hooks.afterStart;
  }

  const root = document.querySelector(".workspace-root");
  if (root) {
    const reactRoot = createRoot(root);
    flushSync(() =>
      reactRoot.render(
        <EditorProvider editor={editor}>
          <App />
        </EditorProvider>,
      ),
    );
  }
  mark("rendered");
  // The stored workspace comes back before anything is written, so a start never overwrites the
  // record it is about to restore. Without one, the home screen shows.
  const { recordFound, restoredTabs } = restoreSession(editor);
  // The test build opens one tab on a first start, so journeys begin on a map; a start after the
  // last tab was closed still shows the home screen there too.
  // That first map holds nothing to lose, so it counts as saved and closing the window never asks.
  if (import.meta.env.MODE === "e2e" && !recordFound) {
    editor.run("newTab");
    editor.store.update((s) => ({ ...s, live: markSaved(s.live) }));
  }
  mark("restored");
  const keeper = createKeeper(editor, { restoredTabs, saveTabQuietly: (tabId) => saveTabQuietly(editor, tabId) });
  // The host's bounded wait before the window closes covers the session write and every pending
  // backup write alike.
  setBeforeCloseHandler(() => keeper.flush());
  setConfirmCloseHandler(() => confirmWindowClose(editor));
  afterStart?.(editor);
}

void start();

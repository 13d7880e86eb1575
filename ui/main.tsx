import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createEditor, type Editor } from "../workspace/editor";
import { showPlaceholderEditor } from "../workspace/tabs";
import { EditorProvider } from "../canvas/useEditor";
import { App } from "./App";
import { browserPlatform } from "./platform/browserPlatform";
import { openStorage } from "./platform/indexedDbStorage";
import "./styles.css";

async function start() {
  const platform = browserPlatform(await openStorage());
  const editor = createEditor(platform);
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
  // Until tabs arrive, the editor shows the placeholder map, centred as a tab that becomes active
  // (the canvas area exists by the next frame, when the centring measures it).
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  afterStart?.(editor);
}

void start();

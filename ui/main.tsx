import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { createDocument } from "../core/model";
import { cachedMeasurer } from "../core/metrics";
import { openStorage } from "../workspace/storage";
import { loadSettings, persistSettings } from "../workspace/settings";
import { createEditorStore, initialEditorState } from "../workspace/store";
import { showPlaceholderEditor } from "../workspace/editorActions";
import { EditorStoreProvider } from "./useEditor";
import { App } from "./App";
import { canvasTextMeasurer } from "./canvasTextMeasurer";
import "./styles.css";

async function start() {
  const measurer = canvasTextMeasurer();
  const storage = await openStorage();
  const settings = persistSettings(storage, loadSettings(storage)).settings;
  const placeholder = createDocument(settings.defaultRootColor, settings.defaultLayout, settings.defaultEdgeStyle);
  const store = createEditorStore(initialEditorState(settings, placeholder), {
    nextFrame: (callback) => requestAnimationFrame(() => callback()),
    // Wrapped once, so every layout and size table of the session shares one cache of widths.
    measurer: measurer && cachedMeasurer(measurer),
    canvasArea: () => {
      const area = document.querySelector(".canvas-area");
      if (!area) return null;
      const rect = area.getBoundingClientRect();
      return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
    },
  });
  if (import.meta.env.MODE === "e2e") {
    const { installTestHooks } = await import("./testHooks");
    installTestHooks(store);
  }

  const root = document.querySelector(".workspace-root");
  if (root) {
    const reactRoot = createRoot(root);
    flushSync(() =>
      reactRoot.render(
        <EditorStoreProvider store={store}>
          <App />
        </EditorStoreProvider>,
      ),
    );
  }
  // Until tabs arrive, the editor shows the placeholder map, centred as a tab that becomes active
  // (the canvas area exists by the next frame, when the centring measures it).
  showPlaceholderEditor(store, placeholder);
}

void start();

// Hooks for the end-to-end tests, bundled only into the test build (mode "e2e"): the production
// bundle never contains them.
import type { MapDocument } from "../core/model";
import { layoutDocument } from "../core/layout";
import { normalizeLoadedDocument } from "../core/normalize";
import { readDocumentFile } from "../core/readDocumentFile";
import { createEditor, type Editor } from "../workspace/editor";
import { standInPlatform } from "../workspace/platform";
import { counterIds } from "../workspace/testDriver";
import type { EditorState, EditorStore } from "../workspace/store";
import { loadTabState, showPlaceholderEditor } from "../workspace/tabs";
import { importMapFile } from "../workspace/importMaps";
import { parseXmlInPage } from "./platform/domXml";

export interface TestHooks {
  /** Loads a map as a file is loaded and shows it as a freshly activated tab: root selected, zoom 1, root centred. */
  loadMap(doc: MapDocument, options?: { asIs?: boolean }): void;
  /**
   * Imports a file of another program (name and base64 bytes) with the page's own XML parser and
   * shows the first map as `loadMap` does; answers the maps' names, or the refusal's message.
   */
  importFile(name: string, base64: string): Promise<string[] | string>;
  /** Merges a change into the editor state (settings, view, gesture, focus...). */
  patch(change: (state: EditorState) => Partial<EditorState>): void;
  state(): EditorState;
  /** Runs a command of the command table by id. */
  run(id: string, ...args: unknown[]): unknown;
  editor: Editor;
  store: EditorStore;
  /** Lays `doc` out afresh with the page's measurer (the benchmarks time layout by itself). */
  layout(doc: MapDocument): MapDocument;
  /** An editor of its own over the stand-in platform showing `doc` as it is, drawn by nothing: the benchmarks time its phases. */
  spareEditor(doc: MapDocument): Editor;
}

export function installTestHooks(editor: Editor): void {
  const { store } = editor;
  const hooks: TestHooks = {
    loadMap(doc, options = {}) {
      // `asIs` keeps the fixture's own positions instead of laying the map out again.
      const file = options.asIs ? doc : normalizeLoadedDocument(doc, editor.measurer);
      loadTabState(editor, { file, filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    },
    async importFile(name, base64) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const file = { name, type: "", size: bytes.length, text: async () => "", dataUrl: async () => "", bytes: async () => bytes };
      const { settings } = store.getState();
      try {
        const docs = await importMapFile(file, {
          parseXml: parseXmlInPage,
          layout: settings.defaultLayout,
          edgeStyle: settings.defaultEdgeStyle,
          rootColor: settings.defaultRootColor,
          measurer: editor.measurer,
        });
        loadTabState(editor, { file: docs[0], filePath: null, isSaved: false, undoStack: [], redoStack: [] });
        return docs.map((doc) => doc.fileName);
      } catch (error) {
        return error instanceof Error ? error.message : String(error);
      }
    },
    patch(change) {
      store.update((s) => ({ ...s, ...change(s) }));
    },
    state: () => store.getState(),
    run: (id, ...args) => (editor.run as (id: string, ...args: unknown[]) => unknown)(id, ...args),
    editor,
    store,
    layout: (doc) => layoutDocument(doc, doc.layout, editor.measurer),
    spareEditor(doc) {
      const spare = createEditor(standInPlatform({ area: { left: 0, top: 0, width: 1280, height: 800 } }), { newId: counterIds() });
      showPlaceholderEditor(spare, spare.store.getState().live.document);
      loadTabState(spare, { file: doc, filePath: null, isSaved: true, undoStack: [], redoStack: [] });
      spare.run("setCanvasSize", 1280, 800);
      return spare;
    },
  };
  (window as unknown as { nodeloomTest: TestHooks }).nodeloomTest = hooks;
}

interface StartupChannel {
  webkit?: { messageHandlers?: { nodeloomStartup?: { postMessage(value: unknown): void } } };
  nodeloomTestOpen?: { name: string; text: string };
}

/**
 * Start-up hooks of the test build, run once the editor shows its first map. A file the test host
 * handed over (`nodeloomTestOpen`) is opened as the first tab, as an open flow would; then the
 * host hears when the first topic is on screen, which is where the start-up benchmark stops its
 * clock.
 */
export function afterStart(editor: Editor): void {
  const w = window as unknown as StartupChannel;
  // Milliseconds since the page's time origin at each step, for the benchmark's breakdown.
  const steps: Record<string, number> = { started: performance.now() };
  const handed = w.nodeloomTestOpen;
  if (handed) {
    delete w.nodeloomTestOpen;
    const doc = readDocumentFile(handed.name.split("/").pop() ?? handed.name, handed.text);
    steps.read = performance.now();
    if (doc) {
      const file = normalizeLoadedDocument(doc, editor.measurer);
      steps.laidOut = performance.now();
      loadTabState(editor, { file, filePath: handed.name, isSaved: true, undoStack: [], redoStack: [] });
      steps.shown = performance.now();
    }
  }
  const channel = w.webkit?.messageHandlers?.nodeloomStartup;
  if (!channel) return;
  // A frame's callbacks run before it is painted; a task queued from the frame after the one
  // that first holds a topic runs once that topic has been painted.
  const watch = () => {
    if (document.querySelector(".topic")) {
      requestAnimationFrame(() =>
        setTimeout(() => {
          steps.painted = performance.now();
          channel.postMessage(JSON.stringify(steps));
        }, 0),
      );
    }
    else requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
}

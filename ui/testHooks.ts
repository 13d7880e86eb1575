// Hooks for the end-to-end tests, bundled only into the test build (mode "e2e"): the production
// bundle never contains them.
import type { MapDocument } from "../core/model";
import { layoutDocument } from "../core/layout";
import { normalizeLoadedDocument } from "../core/normalize";
import { createEditor, type Editor } from "../workspace/editor";
import { standInPlatform } from "../workspace/platform";
import { counterIds } from "../workspace/testDriver";
import type { EditorState, EditorStore } from "../workspace/store";
import { loadTabState, showPlaceholderEditor } from "../workspace/tabs";
import { importMapFile } from "../workspace/importMaps";
import { receiveDrops, type HostDrop } from "../workspace/hostBridge";
import { parseXmlInPage } from "./platform/domXml";
import { fetchDroppedContents } from "./platform/browserPlatform";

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
  /** An editor of its own over the stand-in platform and the page's measurer, showing `doc` laid out, drawn by nothing: the benchmarks time its phases. */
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
      // The page's measurer, and the map laid out with it as opening a file lays a map out: the
      // spare editor then measures, lays out and keeps its layout as the editor does. (With the
      // stand-in platform's none it sized titles by estimate, a map laid out by the page's
      // measurer never counted as laid out for it, and in WebKit every edit after an undo laid
      // the whole map out.)
      const platform = standInPlatform({ area: { left: 0, top: 0, width: 1280, height: 800 }, measurer: editor.platform.measurer });
      const spare = createEditor(platform, { newId: counterIds() });
      showPlaceholderEditor(spare, spare.store.getState().live.document);
      loadTabState(spare, { file: normalizeLoadedDocument(doc, spare.measurer), filePath: null, isSaved: true, undoStack: [], redoStack: [] });
      spare.run("setCanvasSize", 1280, 800);
      return spare;
    },
  };
  (window as unknown as { nodeloomTest: TestHooks }).nodeloomTest = hooks;
}

interface StartupChannel {
  webkit?: { messageHandlers?: { nodeloomStartup?: { postMessage(value: unknown): void } } };
  /** Set by the test host at document start when it will hand a file over once the page is ready. */
  nodeloomTestOpening?: string;
  nodeloomDroppedFile?: HostDrop;
}

/**
 * Start-up hooks of the test build, run once the editor shows its first map. Then the host hears
 * when the first topic is on screen, which is where the start-up benchmark stops its clock.
 *
 * When the test host was given a file (`nodeloomTestOpening` names it), the page says "ready"
 * and the host hands the file over exactly as it hands over a file dropped on the window: it
 * reads it without blocking and calls the page's drop hook with the name and contents, which opens
 * it through the editor's own open path. The first topic counted is then one of that map.
 */
export function afterStart(editor: Editor): void {
  const w = window as unknown as StartupChannel;
  // Milliseconds since the page's time origin at each step, for the benchmark's breakdown.
  const steps: Record<string, number> = {};
  // What came before: the page's own load (navigation timing), its style sheet and scripts
  // arriving, and the marks the start-up left on the way.
  const [navigation] = performance.getEntriesByType("navigation") as PerformanceNavigationTiming[];
  if (navigation) {
    steps.fetchStart = navigation.fetchStart;
    steps.responseEnd = navigation.responseEnd;
    steps.domInteractive = navigation.domInteractive;
  }
  for (const entry of performance.getEntriesByType("resource") as PerformanceResourceTiming[]) {
    const kind = /\.css$/.test(entry.name) ? "css" : /\/index-[^/]*\.js$/.test(entry.name) ? "script" : null;
    if (kind) steps[`${kind}Arrived`] = entry.responseEnd;
  }
  for (const entry of performance.getEntriesByType("mark"))
    if (entry.name.startsWith("nodeloom:")) steps[entry.name.slice("nodeloom:".length)] = entry.startTime;
  steps.started = performance.now();
  const channel = w.webkit?.messageHandlers?.nodeloomStartup;
  if (!channel) return;
  // A frame's callbacks run before it is painted; a task queued from the frame after the one
  // that first holds a topic runs once that topic has been painted.
  const watch = () => {
    steps.firstFrame ??= performance.now();
    if (document.querySelector(".topic")) {
      steps.topicFrame = performance.now();
      requestAnimationFrame(() =>
        setTimeout(() => {
          steps.painted = performance.now();
          channel.postMessage(JSON.stringify(steps));
        }, 0),
      );
    } else requestAnimationFrame(watch);
  };
  if (!w.nodeloomTestOpening) {
    requestAnimationFrame(watch);
    return;
  }
  // The drop hook main.tsx installed, run as it is, with the open's end awaited for the steps.
  w.nodeloomDroppedFile = receiveDrops((name, contents, size, error) => {
    steps.handed = performance.now();
    void Promise.resolve(editor.run("openDroppedFile", name, contents, size, error)).then(() => {
      steps.shown = performance.now();
      requestAnimationFrame(watch);
    });
  }, fetchDroppedContents);
  channel.postMessage("ready");
}

// Hooks for the end-to-end tests, bundled only into the test build (mode "e2e"): the production
// bundle never contains them.
import type { MapDocument } from "../core/model";
import { normalizeLoadedDocument } from "../core/normalize";
import type { Editor } from "../workspace/editor";
import type { EditorState, EditorStore } from "../workspace/store";
import { loadTabState } from "../workspace/tabs";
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
  };
  (window as unknown as { nodeloomTest: TestHooks }).nodeloomTest = hooks;
}

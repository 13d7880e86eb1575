// Hooks for the end-to-end tests, bundled only into the test build (mode "e2e"): the production
// bundle never contains them.
import type { MapDocument } from "../core/model";
import { normalizeLoadedDocument } from "../core/normalize";
import type { EditorState, EditorStore } from "../workspace/store";
import { loadTabState } from "../workspace/editorActions";

export interface TestHooks {
  /** Loads a map as a file is loaded and shows it as a freshly activated tab: root selected, zoom 1, root centred. */
  loadMap(doc: MapDocument, options?: { asIs?: boolean }): void;
  /** Merges a change into the editor state (settings, view, gesture, focus...). */
  patch(change: (state: EditorState) => Partial<EditorState>): void;
  state(): EditorState;
  store: EditorStore;
}

export function installTestHooks(store: EditorStore): void {
  const hooks: TestHooks = {
    loadMap(doc, options = {}) {
      // `asIs` keeps the fixture's own positions instead of laying the map out again.
      const file = options.asIs ? doc : normalizeLoadedDocument(doc, store.platform.measurer);
      loadTabState(store, { file, filePath: null, isSaved: true, undoStack: [], redoStack: [] });
    },
    patch(change) {
      store.update((s) => ({ ...s, ...change(s) }));
    },
    state: () => store.getState(),
    store,
  };
  (window as unknown as { nodeloomTest: TestHooks }).nodeloomTest = hooks;
}

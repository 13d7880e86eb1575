// The one editor object. `createEditor(platform)` is the only place that wires the editor: it
// loads the settings, makes the store, and owns every piece of state that outlives a single call
// (the subtree clipboard and the tasks in flight). The page and
// the test driver both make their editor here; nothing else keeps state of its own.
//
//   const editor = createEditor(browserPlatform());
//   editor.run("addChild");                 // every user command goes through the command table
//   editor.store.getState().live.document;  // what the views read
import { EMPTY_CLIPBOARD, type SubtreeClipboard } from "../core/clipboard";
import { cachedMeasurer, type TextMeasurer } from "../core/metrics";
import { createDocument, type MapDocument } from "../core/model";
import type { EditDeps } from "../core/operations";
import { translate } from "../strings/translate";
import type { StringKey } from "../strings/stringKeys";
import { runCommand, type CommandArgs, type CommandId, type CommandResult } from "./commands";
import type { PlatformDeps } from "./editOps";
import type { Platform } from "./platform";
import { askBeforeClosing } from "./fileCommands";
import { askRestore } from "./restoreBackup";
import { createBackupLists, type BackupLists } from "./backups";
import { createDocumentTexts, type DocumentTexts } from "./documentText";
import { effectiveLocale, loadSettings, persistSettings } from "./settings";
import { createDebounced } from "./debounce";
import { hasUnsettledSteps, settleTopSteps } from "./history";
import { createEditorStore, initialEditorState, type EditorStore, type TabState } from "./store";

/** How long the editor waits without a change before it works out the newest undo and redo steps. */
const SETTLE_STEPS_DELAY = 200;

export interface Editor {
  readonly platform: Platform;
  readonly store: EditorStore;
  /** The measurer every measurement and layout uses: the platform's, behind a cache. */
  readonly measurer: TextMeasurer | null;
  /** The branches copied last, shared by every tab. */
  clipboard: SubtreeClipboard;
  /** Keys of the asynchronous tasks in flight ("save:" + tab id and the like). */
  readonly inFlight: Map<string, Promise<unknown>>;
  /** The flows waiting for the user's answer to a dialog, by the dialog's name. */
  readonly waiting: Map<string, (answer: unknown) => void>;
  /** What the editing operations need: interface texts in the current language, ids, measurement. */
  deps(): EditDeps;
  /** The picture and clipboard paths' platform pieces. */
  readonly platformDeps: PlatformDeps;
  /**
   * Asks about a tab's unsaved changes before it closes: true when it may close (the user saved
   * or discarded them), false to keep it open. The unsaved-changes dialog sets this.
   */
  confirmUnsaved(tabId: string, state: TabState): Promise<boolean>;
  /** Asks before the active map is replaced by its latest backup: true to go ahead. */
  confirmRestoreBackup(tabId: string): Promise<boolean>;
  /** Compact texts of documents, kept per topic record, for the session and the backups. */
  readonly texts: DocumentTexts;
  /** The rolling backup lists of the tabs. */
  readonly backups: BackupLists;
  /** Tabs whose automatic save waits for the user's own save (a map restored from a backup). */
  readonly autosaveHeld: Set<string>;
  /** Runs a command of the command table; a disabled command does nothing. */
  run<K extends CommandId>(id: K, ...args: CommandArgs<K>): CommandResult<K> | undefined;
}

export interface EditorOptions {
  /** Id source for new topics; `newId` unless a test passes another. */
  newId?: EditDeps["newId"];
  /** Layout used by the operations; the automatic layout unless a test passes another. */
  layout?: EditDeps["layout"];
  /** The document shown before any tab exists; a new map with the default settings otherwise. */
  placeholder?: MapDocument;
  confirmUnsaved?: Editor["confirmUnsaved"];
  confirmRestoreBackup?: Editor["confirmRestoreBackup"];
}

/** Makes the editor: settings read (and written on first start), store, clipboard, command runner. */
export function createEditor(platform: Platform, options: EditorOptions = {}): Editor {
  const settings = persistSettings(platform.storage, loadSettings(platform.storage)).settings;
  const placeholder =
    options.placeholder ?? createDocument(settings.defaultRootColor, settings.defaultLayout, settings.defaultEdgeStyle);
  const measurer = platform.measurer ? cachedMeasurer(platform.measurer) : null;
  const store = createEditorStore(initialEditorState(settings, placeholder), {
    nextFrame: (callback) => platform.nextFrame(callback),
    canvasArea: () => platform.canvasArea(),
    measurer,
  });
  const translateText = (locale: string, key: string) => translate(locale, key as StringKey);
  const texts = createDocumentTexts(() => platform.timers.now());
  const editor: Editor = {
    platform,
    store,
    measurer,
    clipboard: EMPTY_CLIPBOARD,
    inFlight: new Map(),
    waiting: new Map(),
    deps: () => ({
      translate: translateText,
      locale: effectiveLocale(store.getState().settings),
      newId: options.newId,
      layout: options.layout,
      measurer,
    }),
    platformDeps: {
      writeClipboardText: (text) => platform.writeClipboardText(text),
      readFileAsDataUrl: (file) => (file as unknown as { dataUrl(): Promise<string> }).dataUrl(),
      decodeImageSize: (dataUrl) => platform.decodeImageSize(dataUrl),
      logError: (line) => platform.logError(line),
    },
    confirmUnsaved: options.confirmUnsaved ?? ((tabId) => askBeforeClosing(editor, tabId)),
    confirmRestoreBackup: options.confirmRestoreBackup ?? (() => askRestore(editor)),
    texts,
    autosaveHeld: new Set(),
    backups: createBackupLists(platform.storage, texts),
    run: (id, ...args) => runCommand(editor, id, ...args),
  };
  // The undo step of an edit (and the redo step of an undo) is worked out once the editor has been
  // quiet for a moment, rather than in the edit's frame or the frames after it, where the views
  // beside the canvas follow the change. An edit that comes sooner works it out as it covers it.
  const settle = createDebounced(platform.timers, SETTLE_STEPS_DELAY, Infinity, () => settleTopSteps(store.getState().live));
  store.subscribe(() => {
    if (hasUnsettledSteps(store.getState().live)) settle.schedule();
  });
  return editor;
}

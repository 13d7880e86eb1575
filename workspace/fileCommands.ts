// The file commands: save and save as (through the desktop host, with a download when a write
// fails or no host is present), open and import behind the unsaved-changes prompt, a file dropped
// on the window, and the exports. Each is one row of the command table.
//
// Every flow records the tab and the document it started from (a ticket) and applies its answer
// to that tab only: a save answered after a tab switch marks the tab that asked, and a save
// answered after further edits records the file's path but leaves the tab unsaved, since the file
// holds the older document. At most one save per tab is in flight.
import { strFromU8, strToU8 } from "fflate";
import { exportFile, type TextExportFormat } from "../core/exportFile";
import { exportFileName, NATIVE_EXTENSION, NATIVE_FILE_TYPE_NAME, sanitizedBaseName, stripExtension } from "../core/fileNames";
import { buildMapSvg, buildPdf, rasterPlan, svgBounds } from "../core/imageExport";
import type { MapDocument } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { normalizeLoadedDocument } from "../core/normalize";
import { documentReaders, OPEN_EXTENSIONS, readerFor } from "../core/readDocumentFile";
import { InvalidFileError } from "../core/nativeFormat";
import { onEditor, type Command } from "./commandKit";
import type { Editor } from "./editor";
import { markSaved, settleHistory } from "./history";
import { createLiveState, type LiveState } from "./liveState";
import { dismissNotice, showNotice } from "./notices";
import type { ChosenFile, ImageType } from "./platform";
import { exclusive, openNewTab, settleBeforeReplace, tabTicket, updateTab, type TabTicket } from "./tabs";
import { importMapFile, MAP_IMPORT_ACCEPT, mapImportKindOfName } from "./importMaps";

/**
 * The largest file open and import read: 256 MiB. A 50,000-topic map is about 25 MB of text, and
 * room is left for its pictures; a file beyond this is far more likely a mistake than a map.
 */
export const MAX_OPEN_BYTES = 256 * 1024 * 1024;

/**
 * How long after the user's click the web view still opens a file chooser (about a second here);
 * a chooser asked for later needs a click of its own.
 */
export const CHOOSER_GESTURE_MS = 700;

/** The names of the dialogs these flows open (`state.dialog`). */
export const UNSAVED_PROMPT = "unsavedPrompt";
export const CHOOSE_FILE_PROMPT = "chooseFilePrompt";

export type UnsavedChoice = "save" | "discard" | "cancel";

/** The two reading commands: which kinds of file they take and the console lines they write. */
interface ReadingFlow {
  /** Names the flow's task: one of each per tab at a time. */
  key: string;
  accept: readonly string[];
  extensions: () => readonly string[];
  parseFailed: string;
  readFailed: string;
}

const OPEN_FLOW: ReadingFlow = {
  key: "open",
  accept: [".nloom", ".json"],
  extensions: () => OPEN_EXTENSIONS,
  parseFailed: "Failed to open selected file",
  readFailed: "Failed to read selected file",
};

const IMPORT_FLOW: ReadingFlow = {
  key: "import",
  accept: [...new Set([...Object.keys(documentReaders), ...MAP_IMPORT_ACCEPT]), "application/json", "text/markdown", "text/plain", "text/xml"],
  extensions: () => [...new Set([...Object.keys(documentReaders), ...MAP_IMPORT_ACCEPT])],
  parseFailed: "Failed to import file",
  readFailed: "Failed to read import file",
};

const reasonOf = (error: unknown) =>
  error instanceof InvalidFileError ? error.reason : error instanceof Error ? error.message : String(error);

/** The last component of a path: after the last "/", or after the last "\" when that is empty. */
function lastComponent(path: string): string {
  const slash = path.slice(path.lastIndexOf("/") + 1);
  return slash !== "" ? slash : path.slice(path.lastIndexOf("\\") + 1);
}

/** The live state of a ticket's tab as it stands now, active or parked; null when it is gone. */
function liveOf(editor: Editor, ticket: TabTicket): LiveState | null {
  let found: LiveState | null = null;
  updateTab(editor, ticket, (live) => ((found = live), live));
  return found;
}

// ---------------------------------------------------------------------------------------------
// Saving

/**
 * Saves the ticket's tab: to its path, or (save as, or no path yet) to a path chosen in the host's
 * save dialog; without the host, as a download. True when the tab's document is now in its file.
 * A failed write or dialog offers the document as a download, leaves the tab unsaved and tells
 * the user where the copy went; the file on disk is left as it was.
 */
function saveTab(editor: Editor, ticket: TabTicket, saveAs: boolean): Promise<boolean> {
  return exclusive(editor, `save:${ticket.tabId}`, () => writeTab(editor, ticket, saveAs));
}

async function writeTab(editor: Editor, ticket: TabTicket, saveAs: boolean, quiet = false): Promise<boolean> {
  const host = editor.platform.host;
  const doc = ticket.document;
  const filePath = liveOf(editor, ticket)?.filePath ?? null;
  if (!host) {
    const name = typeof doc.fileName === "string" && doc.fileName.trim() !== "" ? doc.fileName.trim() : "mindmap";
    editor.platform.download(name + NATIVE_EXTENSION, writeNativeDocument(doc), "text/plain;charset=utf-8");
    updateTab(editor, ticket, (live) => {
      const next = { ...live, filePath: null };
      return live.document === doc ? markSaved(next) : next;
    });
    return true;
  }

  let path = saveAs ? null : filePath;
  const chosen = path === null;
  try {
    if (path === null) {
      path = await host.chooseSavePath([{ name: NATIVE_FILE_TYPE_NAME, extensions: [NATIVE_EXTENSION.slice(1)] }]);
      if (path === null) return false;
    }
  } catch (error) {
    fallBack(editor, ticket, null, error);
    return false;
  }
  // Only a path chosen now renames the map; saving to the known path keeps the name it has.
  const name = chosen ? stripExtension(lastComponent(path)) : "";
  const written = name !== "" && name !== doc.fileName ? { ...doc, fileName: name } : doc;
  let outcome: "written" | "superseded";
  try {
    outcome = await host.writeTextToFile(path, writeNativeDocument(written));
  } catch (error) {
    if (quiet) {
      editor.platform.logError(`Failed to save ${path} automatically: ${reasonOf(error)}`);
      return writeTab(editor, ticket, true);
    }
    fallBack(editor, ticket, path, error);
    return false;
  }
  const at = path;
  let saved = false;
  updateTab(editor, ticket, (live) => {
    const unchanged = live.document === doc;
    let next: LiveState = chosen ? { ...live, filePath: at } : live;
    if (written !== doc) {
      // The name goes with the path, also onto edits made since; no history entry is recorded.
      next = settleHistory({ ...next, document: unchanged ? written : { ...live.document, fileName: written.fileName } });
    }
    // A superseded write never reached the file: a newer write of the same file did.
    if (outcome === "written" && unchanged) {
      next = markSaved(next);
      saved = true;
    }
    return next;
  });
  return saved;
}

/** A save that failed: the document as a download, the tab left as it was, and a notice. */
function fallBack(editor: Editor, ticket: TabTicket, path: string | null, error: unknown): void {
  const fallbackName = sanitizedBaseName(ticket.document) + NATIVE_EXTENSION;
  editor.platform.download(fallbackName, writeNativeDocument(ticket.document), "text/plain;charset=utf-8");
  editor.platform.logError(`Failed to save${path === null ? "" : ` ${path}`}: ${reasonOf(error)}`);
  showNotice(editor, ticket.tabId, { kind: "saveFailed", path, reason: reasonOf(error), fallbackName });
}

function saveCommand(saveAs: boolean): Command<[], Promise<boolean>> {
  return {
    labels: { label: saveAs ? "saveAs" : "save" },
    shortcuts: [saveAs ? "saveAs" : "save"],
    enabled: onEditor,
    run: (editor) => saveTab(editor, tabTicket(editor), saveAs),
  };
}

// ---------------------------------------------------------------------------------------------
// The unsaved-changes prompt and the file chooser

/**
 * Opens a modal dialog for a waiting flow. A dialog serves one flow at a time: when another flow
 * asks while one waits, the earlier one receives no answer (undefined) and ends without doing
 * anything.
 */
function openDialog(editor: Editor, dialog: string, onAnswer: (answer: unknown) => void): void {
  const earlier = [...editor.waiting.values()];
  editor.waiting.clear();
  for (const resolve of earlier) resolve(undefined);
  editor.waiting.set(dialog, onAnswer);
  editor.store.update((s) => ({ ...s, dialog }));
}

/** Closes a dialog and hands its answer to the waiting flow, within the caller's click. */
function answer(editor: Editor, dialog: string, value: unknown): void {
  const resolve = editor.waiting.get(dialog);
  editor.waiting.delete(dialog);
  editor.store.update((s) => (s.dialog === dialog ? { ...s, dialog: null } : s));
  resolve?.(value);
}

/** The prompt's answer and when it was given (the platform clock). */
interface PromptAnswer {
  choice: UnsavedChoice;
  at: number;
}

/**
 * The unsaved-changes guard before a tab's map is replaced: whether to go on (the map is saved, or
 * the user chose to discard), and when the user last clicked, for the file chooser that follows.
 */
async function confirmUnsaved(editor: Editor, ticket: TabTicket, clickedAt: number): Promise<{ go: boolean; clickedAt: number }> {
  if (liveOf(editor, ticket)?.isSaved !== false) return { go: true, clickedAt };
  const reply = await new Promise<PromptAnswer>((resolve) =>
    openDialog(editor, UNSAVED_PROMPT, (value) =>
      resolve((value as PromptAnswer | undefined) ?? { choice: "cancel", at: clickedAt }),
    ),
  );
  if (reply.choice === "discard") return { go: true, clickedAt: reply.at };
  if (reply.choice !== "save") return { go: false, clickedAt };
  // A save that does not complete (cancelled dialog, failed write) stops the flow. It saves the
  // tab that was asked about, as it stands now, whichever tab is active.
  const now = liveOf(editor, ticket);
  if (now === null) return { go: false, clickedAt };
  return { go: await saveTab(editor, { tabId: ticket.tabId, document: now.document }, false), clickedAt: reply.at };
}

/** The tab's document as it stands now, active or parked; null when the tab is gone. */
function tabDocument(editor: Editor, tabId: string): MapDocument | null {
  const s = editor.store.getState();
  if (tabId === s.workspace.activeTabId) return s.live.document;
  return Object.hasOwn(s.workspace.tabStates, tabId) ? s.workspace.tabStates[tabId].file : null;
}

/**
 * The unsaved-changes prompt for a tab about to close: true when it may close (it is saved, the
 * user discarded its changes, or saved them).
 */
export async function askBeforeClosing(editor: Editor, tabId: string): Promise<boolean> {
  const document = tabDocument(editor, tabId);
  if (document === null) return true;
  return (await confirmUnsaved(editor, { tabId, document }, editor.platform.timers.now())).go;
}

/**
 * The automatic save of a tab that has a path: written there without any dialog. When the file
 * can no longer be written (its folder gone or made read-only since the last start), nothing is
 * downloaded behind the user's back: the save dialog asks where the map should go, and only a
 * failure of that save takes the ordinary fallback. Without the host nothing is saved
 * automatically, since a save would be a download each time.
 */
export function saveTabQuietly(editor: Editor, tabId: string): Promise<boolean> {
  const document = tabDocument(editor, tabId);
  if (document === null || !editor.platform.host) return Promise.resolve(false);
  return exclusive(editor, `save:${tabId}`, () => writeTab(editor, { tabId, document }, false, true));
}

/**
 * The chooser, opened at once while the user's click is recent enough for the web view to show
 * it; otherwise the user is asked to click once more, and the chooser opens inside that click.
 */
function chooseFile(editor: Editor, accept: readonly string[], clickedAt: number): Promise<ChosenFile | null> {
  const { platform } = editor;
  if (platform.timers.now() - clickedAt <= CHOOSER_GESTURE_MS) return platform.chooseFile(accept);
  return new Promise((resolve) =>
    openDialog(editor, CHOOSE_FILE_PROMPT, (choose) => resolve(choose === true ? platform.chooseFile(accept) : null)),
  );
}

// ---------------------------------------------------------------------------------------------
// Opening, importing and dropping

/**
 * Open and import: the guard, the chooser, then the file read, checked and loaded into the tab the
 * command started in. Its document is replaced only by a whole, valid file and only when the map
 * was not changed while the file was read.
 */
function openFlow(editor: Editor, flow: ReadingFlow): Promise<void> {
  const ticket = tabTicket(editor);
  const clickedAt = editor.platform.timers.now();
  return exclusive(editor, `${flow.key}:${ticket.tabId}`, async () => {
    const guard = await confirmUnsaved(editor, ticket, clickedAt);
    if (!guard.go) return;
    const file = await chooseFile(editor, flow.accept, guard.clickedAt);
    if (file) await loadChosen(editor, tabTicket(editor), file, flow);
  });
}

/** Reads a chosen or dropped file and loads it into the ticket's tab, or says why not. */
async function loadChosen(editor: Editor, ticket: TabTicket, file: ChosenFile, flow: ReadingFlow): Promise<void> {
  const { platform } = editor;
  if (flow === IMPORT_FLOW && mapImportKindOfName(file.name) !== null) {
    await importForeignMaps(editor, ticket, file);
    return;
  }
  const read = readerFor(file.name, flow.extensions());
  if (!read) {
    platform.logError(`${flow.parseFailed}: ${file.name} is not a kind of file this command reads`);
    showNotice(editor, ticket.tabId, { kind: "wrongKind", name: file.name, accepted: flow.extensions() });
    return;
  }
  if (file.size > MAX_OPEN_BYTES) {
    platform.logError(`${flow.readFailed}: ${file.name} is larger than ${MAX_OPEN_BYTES} bytes`);
    showNotice(editor, ticket.tabId, { kind: "fileTooLarge", name: file.name, limitMiB: MAX_OPEN_BYTES / 1024 / 1024 });
    return;
  }
  let text: string;
  try {
    text = await file.text();
  } catch (error) {
    platform.logError(flow.readFailed);
    showNotice(editor, ticket.tabId, { kind: "readFailed", name: file.name, reason: reasonOf(error) });
    return;
  }
  if (text === "") return;
  let doc: MapDocument;
  try {
    const parsed = read(text);
    if (typeof parsed.fileName !== "string" || parsed.fileName.trim() === "") parsed.fileName = stripExtension(file.name);
    doc = normalizeLoadedDocument(parsed, editor.measurer);
  } catch (error) {
    platform.logError(flow.parseFailed);
    showNotice(editor, ticket.tabId, { kind: "readFailed", name: file.name, reason: reasonOf(error) });
    return;
  }
  loadDocument(editor, ticket, doc, file.name);
}

/**
 * Maps made by other programs (OPML, FreeMind/Freeplane, XMind): each map the file holds opens as
 * a new unsaved tab named after the file, laid out in the default layout; the current map stays.
 * A refused file opens nothing and says why.
 */
async function importForeignMaps(editor: Editor, ticket: TabTicket, file: ChosenFile): Promise<void> {
  const { platform } = editor;
  const settings = editor.store.getState().settings;
  let maps: MapDocument[];
  try {
    if (!platform.parseXml) throw new Error("this platform reads no XML");
    maps = await importMapFile(file, {
      parseXml: platform.parseXml,
      layout: settings.defaultLayout,
      edgeStyle: settings.defaultEdgeStyle,
      rootColor: settings.defaultRootColor,
      measurer: editor.measurer,
      now: () => platform.timers.now(),
    });
  } catch (error) {
    platform.logError(`Failed to import file: ${reasonOf(error)}`);
    showNotice(editor, ticket.tabId, { kind: "readFailed", name: file.name, reason: reasonOf(error) });
    return;
  }
  for (const map of maps) openNewTab(editor, normalizeLoadedDocument(map, editor.measurer));
}

/**
 * Puts a document read from a file into the ticket's tab: no path, saved, both histories empty,
 * the root selected alone; the view is left as it was. Refused (with a notice) when the tab's map
 * changed since the ticket was taken.
 */
export function loadDocument(editor: Editor, ticket: TabTicket, doc: MapDocument, fileName: string): boolean {
  const active = editor.store.getState().workspace.activeTabId === ticket.tabId;
  if (active) settleBeforeReplace(editor);
  let loaded = false;
  let changed = false;
  updateTab(editor, ticket, (live) => {
    if (live.document !== ticket.document) {
      changed = true;
      return live;
    }
    loaded = true;
    return { ...createLiveState(doc, { filePath: null, isSaved: true }), recentreRequest: live.recentreRequest };
  });
  if (changed) showNotice(editor, ticket.tabId, { kind: "changedWhileReading", name: fileName });
  if (loaded && active) editor.store.update((s) => (s.focusId === null ? s : { ...s, focusId: null }));
  return loaded;
}

/**
 * A file dropped on the window, read by the host: imported into the active tab through the same
 * checks as a chosen file. A file the host did not read comes with its size or the read error.
 */
function openDropped(editor: Editor, name: string, contents: string | Uint8Array, size = contents.length, error = ""): Promise<void> {
  const ticket = tabTicket(editor);
  const file: ChosenFile = {
    name,
    type: "",
    size,
    text: async () => {
      if (error !== "") throw new Error(error);
      // As a chosen file's text is read: bytes that are not UTF-8 become U+FFFD.
      return typeof contents === "string" ? contents : strFromU8(contents);
    },
    bytes: async () => {
      if (error !== "") throw new Error(error);
      return typeof contents === "string" ? strToU8(contents) : contents;
    },
    dataUrl: async () => "",
  };
  return exclusive(editor, `${IMPORT_FLOW.key}:${ticket.tabId}`, async () => {
    if (!(await confirmUnsaved(editor, ticket, editor.platform.timers.now())).go) return;
    await loadChosen(editor, tabTicket(editor), file, IMPORT_FLOW);
  });
}

// ---------------------------------------------------------------------------------------------
// Exports

function exportText(editor: Editor, format: TextExportFormat): void {
  const doc = editor.store.getState().live.document;
  try {
    const file = exportFile(doc, format);
    editor.platform.download(file.fileName, file.text, file.mediaType);
  } catch (error) {
    // Only OPML without a root fails; the log names why and no file is offered.
    editor.platform.logError(reasonOf(error));
  }
}

type PictureFormat = "svg" | "png" | "jpeg" | "pdf";

const PICTURES: Record<PictureFormat, { extension: string; mediaType: string }> = {
  svg: { extension: ".svg", mediaType: "image/svg+xml" },
  png: { extension: ".png", mediaType: "image/png" },
  jpeg: { extension: ".jpg", mediaType: "image/jpeg" },
  pdf: { extension: ".pdf", mediaType: "application/pdf" },
};

/** The background of every exported picture, painted under the drawing so no pixel is left clear. */
const EXPORT_BACKGROUND = "#fafafa";

/**
 * Exports the map as a picture. The document and sizes are taken when the command runs, so edits
 * made while it renders do not reach the file. A map whose raster would pass the web view's limits
 * is drawn smaller, with a notice saying so; a failure is reported, and no empty file is offered.
 */
async function exportPicture(editor: Editor, format: PictureFormat): Promise<void> {
  const s = editor.store.getState();
  const ticket = tabTicket(editor);
  const doc = s.live.document;
  const svg = buildMapSvg(doc, editor.store.sizeTable());
  const { extension, mediaType } = PICTURES[format];
  const name = exportFileName(doc, extension);
  if (format === "svg") {
    editor.platform.download(name, svg, mediaType);
    return;
  }
  const asked = s.settings.exportImageScale || 2;
  const scale = format === "pdf" ? Math.max(1.5, asked) : asked;
  const quality = s.settings.exportJpegQuality || 0.92;
  const bounds = Object.keys(doc.nodes).length === 0 ? { width: 100, height: 100 } : svgBounds(doc, editor.store.sizeTable());
  const plan = rasterPlan(bounds.width, bounds.height, scale);
  const type: ImageType = format === "png" ? "image/png" : "image/jpeg";
  let bytes: Uint8Array;
  try {
    bytes = await editor.platform.renderImage(svg, plan.width, plan.height, type, format === "png" ? 1 : quality, EXPORT_BACKGROUND);
  } catch (error) {
    editor.platform.logError(reasonOf(error));
    showNotice(editor, ticket.tabId, { kind: "exportFailed", name, reason: reasonOf(error) });
    return;
  }
  if (format === "pdf") bytes = buildPdf(bytes, plan.width, plan.height);
  editor.platform.download(name, bytes, mediaType);
  if (plan.scaledDown) {
    showNotice(editor, ticket.tabId, { kind: "exportScaledDown", name, width: plan.width, height: plan.height, scale: plan.scale });
  }
}

const textExport = (format: TextExportFormat, text: string): Command => ({
  labels: { text },
  enabled: onEditor,
  run: (editor) => exportText(editor, format),
});

const pictureExport = (format: PictureFormat, text: string): Command<[], Promise<void>> => ({
  labels: { text },
  enabled: onEditor,
  run: (editor) => exportPicture(editor, format),
});

// ---------------------------------------------------------------------------------------------

export const fileCommands = {
  save: saveCommand(false),
  saveAs: saveCommand(true),
  open: {
    labels: { label: "open" },
    shortcuts: ["open"],
    enabled: onEditor,
    run: (editor) => openFlow(editor, OPEN_FLOW),
  } as Command<[], Promise<void>>,
  importFile: {
    labels: { label: "importFile" },
    enabled: onEditor,
    run: (editor) => openFlow(editor, IMPORT_FLOW),
  } as Command<[], Promise<void>>,
  /** A file dropped on the window; the host hands over its name and bytes (journeys pass text). */
  openDroppedFile: {
    enabled: onEditor,
    run: (editor, name: string, contents: string | Uint8Array, size?: number, error?: string) => openDropped(editor, name, contents, size, error),
  } as Command<[string, string | Uint8Array, number?, string?], Promise<void>>,
  /** The unsaved-changes prompt's buttons; a click on its backdrop is "cancel". */
  answerUnsavedPrompt: {
    enabled: (s) => s.dialog === UNSAVED_PROMPT,
    run: (editor, choice: UnsavedChoice) => answer(editor, UNSAVED_PROMPT, { choice, at: editor.platform.timers.now() }),
  } as Command<[UnsavedChoice]>,
  /**
   * The "choose a file" prompt's buttons: true opens the chooser within this click, as the web
   * view requires; false (or the backdrop) ends the flow.
   */
  answerChooseFilePrompt: {
    enabled: (s) => s.dialog === CHOOSE_FILE_PROMPT,
    run: (editor, choose: boolean) => answer(editor, CHOOSE_FILE_PROMPT, choose),
  } as Command<[boolean]>,
  dismissNotice: { run: (editor, id: number) => dismissNotice(editor, id) } as Command<[number]>,

  exportJson: textExport("json", "JSON"),
  exportMarkdown: textExport("markdown", "MD"),
  exportOutline: textExport("outline", "TXT"),
  exportOpml: textExport("opml", "OPML"),
  exportSvg: pictureExport("svg", "SVG"),
  exportPng: pictureExport("png", "PNG"),
  exportJpeg: pictureExport("jpeg", "JPG"),
  exportPdf: pictureExport("pdf", "PDF"),
};

// The workspace session record: every open tab with its document, path and saved flag, the tab
// order, the active tab and the screen, stored under "nodeloom_workspace_session_v1" and brought
// back once at start. History is not carried over. The active tab's selection and view ride along
// in an extra member, `activeView`, so a restart puts the user back where they were.
//
//   restoreSession(editor);                       // once, before anything is written
//   sessionText(editor.store.getState(), texts)   // the record to write, or null for "write nothing"
import { narrowJson } from "../core/jsonText";
import { primeLayoutSizes } from "../core/metrics";
import type { MapDocument, MapNode } from "../core/model";
import type { ViewTransform } from "../geometry/view";
import type { DocumentTexts } from "./documentText";
import type { Editor } from "./editor";
import { sessionKey } from "./storage";
import type { EditorState, TabRecord, TabState } from "./store";
import { loadTabState, retitled, snapshotActiveTab } from "./tabs";

/** Where the user was in the active tab when the record was written. */
export interface ActiveView {
  selection: string[];
  primarySelection: string | null;
  zoom: number;
  offset: { x: number; y: number };
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** The test every stored tab state must pass before it is used. */
export function isValidTabState(value: unknown): value is TabState {
  if (!isObject(value) || !isObject(value.file)) return false;
  const file = value.file;
  return (
    isObject(file.nodes) &&
    typeof file.rootId === "string" &&
    Object.hasOwn(file.nodes, file.rootId) &&
    Array.isArray(value.undoStack) &&
    Array.isArray(value.redoStack)
  );
}

/**
 * The record for the state as it stands, as compact JSON given in parts (each tab's document
 * text a part of its own, the same string as long as the document is the same), or null when
 * there is nothing to write: no tabs and nothing written or restored before in this run (a first
 * start writes nothing). Once a record exists, closing the last tab writes a record without
 * tabs, so the next start shows the home screen rather than the map the user closed.
 */
export function sessionText(state: EditorState, texts: DocumentTexts, recordExists: boolean): string[] | null {
  const s = retitled(state);
  const { screen, tabs, activeTabId, tabStates } = s.workspace;
  if (tabs.length === 0) {
    return recordExists ? [JSON.stringify({ screen: "home", tabs: [], activeTabId: null, tabDocs: {} })] : null;
  }
  const tabList = JSON.stringify(tabs.map((t) => ({ id: t.id, title: t.title })));
  const parts = [`{"screen":${JSON.stringify(screen)},"tabs":${tabList},"activeTabId":${JSON.stringify(activeTabId)},"tabDocs":{`];
  let first = true;
  for (const tab of tabs) {
    const tabState = tab.id === activeTabId ? snapshotActiveTab(s) : tabStates[tab.id];
    if (!tabState) continue;
    parts.push(
      `${first ? "" : ","}${JSON.stringify(tab.id)}:{"file":`,
      ...texts.parts(tabState.file),
      `,"filePath":${JSON.stringify(tabState.filePath)},"isSaved":${tabState.isSaved === true},"undoStack":[],"redoStack":[]}`,
    );
    first = false;
  }
  const view: ActiveView = {
    selection: [...s.live.selection],
    primarySelection: s.live.primarySelection,
    zoom: s.view.zoom,
    offset: { x: s.view.offset.x, y: s.view.offset.y },
  };
  parts.push(`},"activeView":${JSON.stringify(view)}}`);
  return parts;
}

/** What restoring found: whether a record was in storage, and whether tabs came back. */
export interface RestoreOutcome {
  recordFound: boolean;
  restoredTabs: number;
}

/**
 * Brings back the stored workspace when `restoreLastSession` is on: the valid tabs in their
 * order with their titles, the active tab (the first valid one when the stored one is gone) with
 * its selection and view, and the screen. A record that is not JSON is removed; one that is
 * JSON but unusable stays until the next write replaces it.
 */
export function restoreSession(editor: Editor): RestoreOutcome {
  const { storage } = editor.platform;
  const text = storage.getItem(sessionKey);
  if (text === null) return { recordFound: false, restoredTabs: 0 };
  if (editor.store.getState().settings.restoreLastSession === false) return { recordFound: true, restoredTabs: 0 };
  let record: unknown;
  try {
    // Read at one byte per character, as a file is (see jsonText.ts).
    record = JSON.parse(narrowJson(text));
  } catch {
    void storage.removeItem(sessionKey);
    return { recordFound: false, restoredTabs: 0 };
  }
  if (!isObject(record) || !Array.isArray(record.tabs) || !isObject(record.tabDocs)) return { recordFound: true, restoredTabs: 0 };
  const docs = record.tabDocs;
  const tabs: TabRecord[] = [];
  const tabStates: Record<string, TabState> = {};
  for (const entry of record.tabs) {
    if (!isObject(entry) || typeof entry.id !== "string" || Object.hasOwn(tabStates, entry.id)) continue;
    const stored = Object.hasOwn(docs, entry.id) ? docs[entry.id] : undefined;
    if (!isValidTabState(stored)) continue;
    tabs.push({ id: entry.id, title: typeof entry.title === "string" ? entry.title : "" });
    // History is never carried over, whatever the record holds.
    tabStates[entry.id] = {
      file: stored.file as MapDocument,
      filePath: typeof stored.filePath === "string" ? stored.filePath : null,
      isSaved: stored.isSaved === true,
      undoStack: [],
      redoStack: [],
    };
  }
  if (tabs.length === 0) return { recordFound: true, restoredTabs: 0 };
  const activeTabId = typeof record.activeTabId === "string" && Object.hasOwn(tabStates, record.activeTabId) ? record.activeTabId : tabs[0].id;
  const screen = record.screen === "editor" ? "editor" : "home";
  editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, screen, tabs, activeTabId, tabStates } }));
  loadTabState(editor, tabStates[activeTabId]);
  if (activeTabId === record.activeTabId) restoreView(editor, record.activeView);
  primeSizes(editor, [activeTabId, ...tabs.map((tab) => tab.id).filter((id) => id !== activeTabId)].map((id) => tabStates[id].file));
  return { recordFound: true, restoredTabs: tabs.length };
}

/** Topics measured per slice: some milliseconds of the page's text measurement. */
const PRIME_SLICE = 300;

/**
 * Restored maps come back as stored, without a layout run, so nothing has measured their titles
 * yet and the first edit of a large map would measure them all at once. They are measured here in
 * slices between frames instead, the active tab's first.
 */
function primeSizes(editor: Editor, docs: readonly MapDocument[]): void {
  const { timers } = editor.platform;
  const queue = docs.map((doc) => (isObject(doc) && isObject(doc.nodes) ? Object.values(doc.nodes) : []));
  let list = 0;
  let at = 0;
  const slice = () => {
    while (list < queue.length && at >= queue[list].length) {
      list++;
      at = 0;
    }
    if (list >= queue.length) return;
    const topics = queue[list].slice(at, at + PRIME_SLICE).filter((node) => isObject(node));
    at += PRIME_SLICE;
    primeLayoutSizes(topics as MapNode[], editor.measurer);
    timers.setTimeout(slice, 0);
  };
  timers.setTimeout(slice, 0);
}

/**
 * Puts back the stored selection and view of the active tab. The view is set on the frame after
 * the activation's own centring, so it is the one that stays.
 */
function restoreView(editor: Editor, stored: unknown): void {
  if (!isObject(stored)) return;
  const nodes = editor.store.getState().live.document.nodes;
  const selection = Array.isArray(stored.selection)
    ? stored.selection.filter((id): id is string => typeof id === "string" && Object.hasOwn(nodes, id))
    : [];
  const primary = typeof stored.primarySelection === "string" && selection.includes(stored.primarySelection) ? stored.primarySelection : null;
  if (selection.length > 0) {
    editor.store.update((s) => ({ ...s, live: { ...s.live, selection, primarySelection: primary } }));
  }
  const zoom = stored.zoom;
  const offset = stored.offset;
  if (typeof zoom !== "number" || !(zoom >= 0.4 && zoom <= 2) || !isObject(offset)) return;
  const x = offset.x;
  const y = offset.y;
  if (typeof x !== "number" || typeof y !== "number" || !Number.isFinite(x) || !Number.isFinite(y)) return;
  const view: ViewTransform = { zoom, offset: { x, y } };
  editor.platform.nextFrame(() => editor.store.update((s) => ({ ...s, view })));
}

// Which tab a change lands in. The active tab lives in the store's live state; parked tabs are
// `TabState` records. Anything that replaces the active tab's document or the active tab itself
// first settles what is in progress (`settleBeforeReplace`), and an asynchronous answer (a save, a
// chooser, a file read) is applied to the tab that asked for it, wherever that tab is by then
// (`updateTab`).
import { newId } from "../core/ids";
import { createDocument, type MapDocument } from "../core/model";
import { centreForActivation } from "../geometry/view";
import type { Editor } from "./editor";
import { commitEditedText, updateNode } from "./editOps";
import { settleHistory } from "./history";
import type { LiveState } from "./liveState";
import { effectiveLocale } from "./settings";
import { retitled, tabTitle } from "./tabTitle";
import { liveStateFrom, noGesture, noTyping, type EditorState, type TabState } from "./store";

/** The tab an asynchronous command started in, and its document at that moment. */
export interface TabTicket {
  /** The tab's id; null for the map shown before any tab exists. */
  readonly tabId: string | null;
  readonly document: MapDocument;
}

/** The active tab and its document as they stand now. */
export function tabTicket(editor: Editor): TabTicket {
  const s = editor.store.getState();
  return { tabId: s.workspace.activeTabId, document: s.live.document };
}

/** The parked record of a live state, history settled onto its current document. */
export function tabStateOf(live: LiveState): TabState {
  const settled = settleHistory(live);
  return {
    file: settled.document,
    filePath: settled.filePath,
    isSaved: settled.isSaved,
    savedAt: settled.savedAt,
    undoStack: settled.undoStack,
    redoStack: settled.redoStack,
  };
}

/**
 * Applies a change to the live state of the tab the ticket names: the active tab's live state, or
 * the parked tab's record (made live for the change, then parked again). The change sees the tab
 * as it is now, edits made since the ticket included, and decides from `ticket.document` whether
 * its answer still fits. False when the tab no longer exists.
 */
export function updateTab(editor: Editor, ticket: TabTicket, change: (live: LiveState) => LiveState): boolean {
  let found = false;
  editor.store.update((s) => {
    if (s.workspace.activeTabId === ticket.tabId) {
      found = true;
      const live = change(s.live);
      return live === s.live ? s : { ...s, live };
    }
    if (ticket.tabId === null || !Object.hasOwn(s.workspace.tabStates, ticket.tabId)) return s;
    found = true;
    const parked = s.workspace.tabStates[ticket.tabId];
    const before = liveStateFrom(parked);
    const after = change(before);
    if (after === before) return s;
    return {
      ...s,
      workspace: { ...s.workspace, tabStates: { ...s.workspace.tabStates, [ticket.tabId]: tabStateOf(after) } },
    };
  });
  return found;
}

/**
 * Runs an asynchronous task unless one with the same key is already in flight, in which case the
 * caller gets that one's promise: at most one save per tab, one chooser per purpose.
 */
export function exclusive<T>(editor: Editor, key: string, task: () => Promise<T>): Promise<T> {
  const running = editor.inFlight.get(key) as Promise<T> | undefined;
  if (running) return running;
  const started = task().finally(() => editor.inFlight.delete(key));
  editor.inFlight.set(key, started);
  return started;
}

/**
 * Settles what is in progress before the document or the active tab is replaced: text typed into
 * the capture box is stored into its topic, the edit box stores its text and closes (as a blur
 * would), and a running gesture is cancelled, a drag putting back the document it began from.
 * Both stores land in the tab that is active now, before the replacement.
 */
export function settleBeforeReplace(editor: Editor): void {
  editor.store.update((s) => {
    const next = cancelGesture(s);
    const live = storeTyping(next, editor);
    return live === next.live && next.typing === noTyping ? next : { ...next, live, typing: noTyping };
  });
}

/**
 * The live state with the text boxes' text stored: the edit box's text into the topic being
 * edited (editing then ends), else the capture box's text, trailing blanks removed, into the
 * primary selected topic. A blank capture box stores nothing.
 */
export function storeTyping(s: EditorState, editor: Editor): LiveState {
  let live = s.live;
  if (live.editingNodeId !== null) {
    const id = live.editingNodeId;
    if (s.typing.edit !== null) live = commitEditedText(live, id, s.typing.edit, editor.deps());
    return { ...live, editingNodeId: null, editText: "" };
  }
  const capture = s.typing.capture.trimEnd();
  const id = live.primarySelection;
  if (capture !== "" && id !== null && Object.hasOwn(live.document.nodes, id)) {
    live = updateNode(live, id, { text: capture }, editor.deps());
  }
  return live;
}

/** The state with any gesture in progress undone and its marks cleared. */
export function cancelGesture(s: EditorState): EditorState {
  const g = s.gesture;
  if (g === noGesture) return s;
  const snapshot = g.dragSnapshot;
  const live = snapshot !== null && s.live.document !== snapshot ? { ...s.live, document: snapshot } : s.live;
  return { ...s, live, gesture: noGesture };
}

/**
 * Makes a tab's state the live editing state and resets what activating a tab resets: selection
 * (the root alone), focus mode, editing, gestures and zoom. The root is centred on the next frame,
 * once the canvas area has its size.
 */
export function loadTabState(editor: Editor, tab: TabState): void {
  settleBeforeReplace(editor);
  const { store, platform } = editor;
  store.update((s) => ({
    ...s,
    live: liveStateFrom(tab),
    focusId: null,
    gesture: noGesture,
    view: { offset: s.view.offset, zoom: 1 },
  }));
  platform.nextFrame(() => {
    store.update((s) => {
      const view = centreForActivation(s.live.document, platform.canvasArea());
      return { ...s, view };
    });
  });
}

/**
 * Parks the active tab's live state under its id and makes the given tab active, loading its
 * parked state. Activating the tab that is already active reloads it, which resets its selection
 * and view. Does nothing for an unknown id.
 */
export function activateTab(editor: Editor, tabId: string): void {
  const before = editor.store.getState();
  if (!Object.hasOwn(before.workspace.tabStates, tabId) && before.workspace.activeTabId !== tabId) return;
  if (!before.workspace.tabs.some((t) => t.id === tabId)) return;
  stashActiveTab(editor);
  editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, activeTabId: tabId, screen: "editor" } }));
  loadTabState(editor, editor.store.getState().workspace.tabStates[tabId]);
}

/** Activates the tab at a position of the tab list; nothing when there is none. */
export function activateTabAt(editor: Editor, index: number): void {
  const tab = editor.store.getState().workspace.tabs[index];
  if (tab) activateTab(editor, tab.id);
}

export { retitled, tabTitle };

/**
 * Activates the next (+1) or previous (−1) tab, wrapping around; only on the editor screen, with
 * two or more tabs and an active tab in the list.
 */
export function cycleTabs(editor: Editor, delta: number): void {
  const { tabs, activeTabId, screen } = editor.store.getState().workspace;
  const at = tabs.findIndex((t) => t.id === activeTabId);
  if (screen !== "editor" || tabs.length < 2 || at < 0) return;
  activateTabAt(editor, (((at + delta) % tabs.length) + tabs.length) % tabs.length);
}

/** The active tab's live state as a parked record. */
export function snapshotActiveTab(s: EditorState): TabState {
  return tabStateOf(s.live);
}

/**
 * Stores the active tab's live state under its id (after settling the text boxes and gesture)
 * and brings its title up to date. Nothing without an active tab.
 */
export function stashActiveTab(editor: Editor): void {
  if (editor.store.getState().workspace.activeTabId === null) return;
  settleBeforeReplace(editor);
  editor.store.update((s) => {
    const id = s.workspace.activeTabId;
    if (id === null || !s.workspace.tabs.some((t) => t.id === id)) return s;
    const tabStates = { ...s.workspace.tabStates, [id]: snapshotActiveTab(s) };
    return retitled({ ...s, workspace: { ...s.workspace, tabStates } });
  });
}

/**
 * Opens a new tab on the given map (an imported one), or on a new map made with the default root
 * colour, layout and edge style, and makes it active. The map starts unsaved. Answers the new
 * tab's id.
 */
export function openNewTab(editor: Editor, map?: MapDocument): string {
  stashActiveTab(editor);
  const { settings, workspace } = editor.store.getState();
  const file = map ?? createDocument(settings.defaultRootColor, settings.defaultLayout, settings.defaultEdgeStyle);
  const id = newId(null, new Set(workspace.tabs.map((t) => t.id)), { now: () => editor.platform.timers.now() });
  const state: TabState = { file, filePath: null, isSaved: false, undoStack: [], redoStack: [] };
  editor.store.update((s) => ({
    ...s,
    workspace: {
      ...s.workspace,
      tabs: [...s.workspace.tabs, { id, title: tabTitle(file, effectiveLocale(s.settings)) }],
      tabStates: { ...s.workspace.tabStates, [id]: state },
      activeTabId: id,
      screen: "editor",
    },
  }));
  loadTabState(editor, state);
  return id;
}

/**
 * Asks whether a tab with this state may close: true when it is saved, or when the user saved or
 * discarded its changes. Until the unsaved-changes dialog is wired in, the editor's own answer
 * (`editor.confirmUnsaved`) decides.
 */
export function mayCloseTab(editor: Editor, tabId: string, state: TabState): Promise<boolean> {
  if (state.isSaved) return Promise.resolve(true);
  return editor.confirmUnsaved(tabId, state);
}

/**
 * Closes a tab after asking about its unsaved changes. Closing the active tab activates its left
 * neighbour (the new first tab when the first closed); closing the last one shows the home
 * screen. Answers whether the tab closed. The tab's backups stay in storage.
 */
export async function closeTab(editor: Editor, tabId: string): Promise<boolean> {
  const before = editor.store.getState();
  if (before.workspace.activeTabId !== null && before.workspace.activeTabId !== tabId) stashActiveTab(editor);
  else if (before.workspace.activeTabId === tabId) settleBeforeReplace(editor);
  const asked = editor.store.getState();
  const state =
    asked.workspace.activeTabId === tabId ? snapshotActiveTab(asked) : Object.hasOwn(asked.workspace.tabStates, tabId) ? asked.workspace.tabStates[tabId] : null;
  if (state === null || !asked.workspace.tabs.some((t) => t.id === tabId)) return false;
  if (!(await mayCloseTab(editor, tabId, state))) return false;
  const now = editor.store.getState();
  const at = now.workspace.tabs.findIndex((t) => t.id === tabId);
  if (at < 0) return false;
  const wasActive = now.workspace.activeTabId === tabId;
  if (!wasActive && now.workspace.activeTabId !== null) stashActiveTab(editor);
  editor.store.update((s) => {
    const { [tabId]: _closed, ...tabStates } = s.workspace.tabStates;
    const tabs = s.workspace.tabs.filter((t) => t.id !== tabId);
    if (tabs.length === 0) return { ...s, workspace: { ...s.workspace, tabs, tabStates, activeTabId: null, screen: "home" } };
    if (!wasActive) return { ...s, workspace: { ...s.workspace, tabs, tabStates } };
    const next = tabs[Math.max(0, at - 1)].id;
    return { ...s, workspace: { ...s.workspace, tabs, tabStates, activeTabId: next, screen: "editor" } };
  });
  const after = editor.store.getState().workspace;
  if (wasActive && after.activeTabId !== null) loadTabState(editor, after.tabStates[after.activeTabId]);
  return true;
}

/**
 * Moves a tab to the position another tab holds (a tab dragged onto another in the strip): after
 * the target when moved to the right, before it when moved to the left. The active tab stays.
 */
export function moveTab(editor: Editor, draggedId: string, targetId: string): void {
  editor.store.update((s) => {
    const tabs = s.workspace.tabs;
    const from = tabs.findIndex((t) => t.id === draggedId);
    const to = tabs.findIndex((t) => t.id === targetId);
    if (from < 0 || to < 0 || from === to) return s;
    const next = tabs.slice();
    const [moved] = next.splice(from, 1);
    next.splice(to, 0, moved);
    return { ...s, workspace: { ...s.workspace, tabs: next } };
  });
}

/** The Home button: the active tab is stored and the home screen shown; the tab stays active. */
export function goHome(editor: Editor): void {
  stashActiveTab(editor);
  editor.store.update((s) => (s.workspace.screen === "home" ? s : { ...s, workspace: { ...s.workspace, screen: "home" } }));
}

/** The home screen's Resume button: the active tab, or the first one when none is active. */
export function resumeWork(editor: Editor): void {
  const { activeTabId, tabs } = editor.store.getState().workspace;
  const id = activeTabId !== null && tabs.some((t) => t.id === activeTabId) ? activeTabId : tabs[0]?.id;
  if (id !== undefined) activateTab(editor, id);
}

/** Shows the editor on the placeholder map held before any tab exists. */
export function showPlaceholderEditor(editor: Editor, placeholder: MapDocument): void {
  editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, screen: "editor" } }));
  loadTabState(editor, { file: placeholder, filePath: null, isSaved: false, undoStack: [], redoStack: [] });
}

/**
 * Before the window closes: asks about every tab with unsaved changes, showing each in turn, and
 * answers false as soon as the user keeps one open. Whether the session will bring the tabs back
 * does not matter: a map that was never saved to a file is still asked about.
 */
export async function confirmWindowClose(editor: Editor): Promise<boolean> {
  for (const tab of [...editor.store.getState().workspace.tabs]) {
    const s = editor.store.getState();
    const state = tab.id === s.workspace.activeTabId ? snapshotActiveTab(s) : s.workspace.tabStates[tab.id];
    if (!state || state.isSaved) continue;
    if (tab.id !== s.workspace.activeTabId || s.workspace.screen !== "editor") activateTab(editor, tab.id);
    if (!(await editor.confirmUnsaved(tab.id, state))) return false;
  }
  return true;
}

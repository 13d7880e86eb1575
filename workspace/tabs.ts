// Which tab a change lands in. The active tab lives in the store's live state; parked tabs are
// `TabState` records. Anything that replaces the active tab's document or the active tab itself
// first settles what is in progress (`settleBeforeReplace`), and an asynchronous answer (a save, a
// chooser, a file read) is applied to the tab that asked for it, wherever that tab is by then
// (`updateTab`).
import type { MapDocument } from "../core/model";
import { centreForActivation } from "../geometry/view";
import type { Editor } from "./editor";
import { commitEditedText, updateNode } from "./editOps";
import { settleHistory } from "./history";
import type { LiveState } from "./liveState";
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
 * Parks the active tab's live state under its id and makes another tab active, loading its parked
 * state. Does nothing for an unknown id or the tab already active.
 */
export function activateTab(editor: Editor, tabId: string): void {
  const before = editor.store.getState();
  if (before.workspace.activeTabId === tabId || !Object.hasOwn(before.workspace.tabStates, tabId)) return;
  settleBeforeReplace(editor);
  editor.store.update((s) => {
    const tabStates = { ...s.workspace.tabStates };
    if (s.workspace.activeTabId !== null) tabStates[s.workspace.activeTabId] = tabStateOf(s.live);
    return { ...s, workspace: { ...s.workspace, activeTabId: tabId, tabStates, screen: "editor" } };
  });
  loadTabState(editor, editor.store.getState().workspace.tabStates[tabId]);
}

/** Activates the tab at a position of the tab list; nothing when there is none. */
export function activateTabAt(editor: Editor, index: number): void {
  const tab = editor.store.getState().workspace.tabs[index];
  if (tab) activateTab(editor, tab.id);
}

/** Activates the next (+1) or previous (−1) tab, wrapping around; only with two or more tabs. */
export function cycleTabs(editor: Editor, delta: number): void {
  const { tabs, activeTabId } = editor.store.getState().workspace;
  if (tabs.length < 2) return;
  const at = tabs.findIndex((t) => t.id === activeTabId);
  activateTabAt(editor, (((at + delta) % tabs.length) + tabs.length) % tabs.length);
}

/** Shows the editor on the placeholder map held before any tab exists. */
export function showPlaceholderEditor(editor: Editor, placeholder: MapDocument): void {
  editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, screen: "editor" } }));
  loadTabState(editor, { file: placeholder, filePath: null, isSaved: false, undoStack: [], redoStack: [] });
}

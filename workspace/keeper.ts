// What protects the user's work without any action of theirs, driven by the store's changes and
// the platform's timers: the session record, the automatic save and the rolling backups.
//
//   const keeper = createKeeper(editor, { saveTabQuietly });   // after restoreSession
//   setBeforeCloseHandler(() => keeper.flush());               // the host's bounded wait
//
// Session. Written once changes settle (SESSION_DELAY without a change, SESSION_MAX_WAIT at most
// after the first unwritten one), never while a pointer gesture is under way: a drag is written
// once, after its release. So when the program is killed, at most the edits of the last
// SESSION_MAX_WAIT plus the time of one write are lost. A failed write keeps the last good record.
//
// Automatic save. A tab that has a file path and unsaved changes is saved `autoSaveIntervalSeconds`
// after it became unsaved, however busy the user is; a saved tab is never written again, so an
// unchanged map never overwrites someone else's newer copy of its file. Parked tabs are saved too.
//
// Backups. While the editor shows an active tab, a snapshot of it is taken every
// max(10, `backupIntervalSeconds`) seconds, edits or not; a snapshot equal to the newest one of
// the tab is not taken again, so an idle tab does not roll its older backups out of the list.
import { createDebounced, intervalSeconds } from "./debounce";
import type { MapDocument } from "../core/model";
import type { Editor } from "./editor";
import type { LiveState } from "./liveState";
import { sessionText } from "./session";
import { sessionKey } from "./storage";
import type { EditorState } from "./store";

export const SESSION_DELAY = 400;
export const SESSION_MAX_WAIT = 1500;
const DEFAULT_AUTOSAVE_SECONDS = 30;
const DEFAULT_BACKUP_SECONDS = 60;

export interface KeeperOptions {
  /**
   * Writes a tab's map to its file without any dialog (the save command's quiet path); true when
   * the file was written. Without it, nothing is saved automatically.
   */
  saveTabQuietly?: ((tabId: string) => Promise<boolean>) | null;
  /** An automatic save failed: the tab is not saved automatically again until its path changes. */
  onAutosaveFailed?: (tabId: string) => void;
  /** How many tabs `restoreSession` brought back at start. */
  restoredTabs?: number;
}

export interface Keeper {
  /** Writes the session now if it changed, and resolves when every storage write has finished. */
  flush(): Promise<void>;
  /** Takes a backup of the active tab now (also when it equals the newest one). */
  backupNow(): Promise<boolean>;
  stop(): void;
}

export function createKeeper(editor: Editor, options: KeeperOptions = {}): Keeper {
  const { store, platform } = editor;
  const { storage, timers } = platform;
  const { texts, backups } = editor;
  // Whether this run has had tabs in the record: only then does a workspace without tabs
  // replace it (the user closed the last tab). A first start, or a stored record that restored
  // nothing, writes nothing until a tab exists.
  let recordExists = (options.restoredTabs ?? 0) > 0;
  let lastWritten: string[] | null = null;
  let sessionDirty = false;

  // --- Session -------------------------------------------------------------------------------
  // A write builds its record from the state when it started; its documents' texts are written
  // in slices between frames. A newer write that is stored first makes an older one moot.
  const pause = () => new Promise<void>((resolve) => timers.setTimeout(resolve, 0));
  let issued = 0;
  let stored = 0;
  const store_ = (s: EditorState, seq: number) => {
    if (seq < stored) return;
    const text = sessionText(s, texts, recordExists);
    if (text === null || (lastWritten !== null && sameParts(text, lastWritten))) return;
    stored = seq;
    lastWritten = text;
    if (s.workspace.tabs.length > 0) recordExists = true;
    void storage.setItem(sessionKey, text).then((ok) => {
      // The stored record is the last good one; the next change writes again.
      if (!ok && lastWritten === text) lastWritten = null;
    });
  };
  // One sliced write prepares its texts at a time. On a large map preparing takes longer than the
  // wait between writes while the user keeps editing; overlapping preparations would each hold a
  // version of the map and its texts. A write asked for meanwhile runs once the current one is
  // stored, with the state as it is then.
  let preparing = false;
  let askedWhilePreparing = false;
  let stopped = false;
  const writeSession = (sliced = true) => {
    if (sliced && preparing) {
      askedWhilePreparing = true;
      return;
    }
    sessionDirty = false;
    const s = store.getState();
    if (s.settings.restoreLastSession === false) return;
    const seq = ++issued;
    const ready = sliced ? texts.prepare(sessionDocuments(s), pause) : null;
    if (ready === null) {
      store_(s, seq);
      return;
    }
    preparing = true;
    void ready.then(() => {
      store_(s, seq);
      preparing = false;
      if (askedWhilePreparing && !stopped) {
        askedWhilePreparing = false;
        // As the debounced write does: never while a pointer gesture is under way.
        if (store.getState().gesture.kind !== "none") sessionDirty = true;
        else writeSession();
      }
    });
  };
  const session = createDebounced(timers, SESSION_DELAY, SESSION_MAX_WAIT, () => {
    if (store.getState().gesture.kind !== "none") sessionDirty = true;
    else writeSession();
  });

  // --- Automatic save ------------------------------------------------------------------------
  const due = new Map<string, number>();
  const failedPaths = new Map<string, string | null>();
  let saveTimer: unknown = null;
  let saveTimerAt = Infinity;
  const tabLive = (s: EditorState, id: string) =>
    id === s.workspace.activeTabId ? s.live : (s.workspace.tabStates[id] as { filePath: string | null; isSaved: boolean } | undefined);
  const checkAutosave = (s: EditorState) => {
    const save = options.saveTabQuietly;
    const seconds = intervalSeconds(s.settings.autoSaveIntervalSeconds, DEFAULT_AUTOSAVE_SECONDS);
    const open = new Set<string>();
    if (save && s.settings.autoSaveEnabled !== false) {
      for (const tab of s.workspace.tabs) {
        const st = tabLive(s, tab.id);
        if (!st) continue;
        if (failedPaths.has(tab.id) && failedPaths.get(tab.id) !== st.filePath) failedPaths.delete(tab.id);
        if (st.isSaved) editor.autosaveHeld.delete(tab.id);
        if (st.isSaved || st.filePath === null || failedPaths.has(tab.id) || editor.autosaveHeld.has(tab.id)) continue;
        open.add(tab.id);
        if (!due.has(tab.id)) due.set(tab.id, timers.now() + seconds * 1000);
      }
    }
    for (const id of due.keys()) if (!open.has(id)) due.delete(id);
    armSaveTimer();
  };
  const armSaveTimer = () => {
    const next = due.size === 0 ? Infinity : Math.min(...due.values());
    if (next === saveTimerAt) return;
    if (saveTimer !== null) timers.clearTimeout(saveTimer);
    saveTimer = null;
    saveTimerAt = next;
    if (next !== Infinity) saveTimer = timers.setTimeout(fireAutosave, Math.max(0, next - timers.now()));
  };
  const fireAutosave = () => {
    saveTimer = null;
    saveTimerAt = Infinity;
    const s = store.getState();
    const now = timers.now();
    for (const [id, at] of [...due]) {
      if (at > now) continue;
      // A drag in progress is saved once it ends, not halfway.
      if (id === s.workspace.activeTabId && s.gesture.kind !== "none") {
        due.set(id, now + 1000);
        continue;
      }
      due.delete(id);
      const path = tabLive(s, id)?.filePath ?? null;
      void options.saveTabQuietly!(id).then(
        (ok) => {
          if (!ok) {
            failedPaths.set(id, path);
            options.onAutosaveFailed?.(id);
          }
          checkAutosave(store.getState());
        },
        () => {
          failedPaths.set(id, path);
          options.onAutosaveFailed?.(id);
        },
      );
    }
    checkAutosave(store.getState());
  };

  // --- Backups -------------------------------------------------------------------------------
  const lastSnapshot = new Map<string, { document: unknown; filePath: string | null; isSaved: boolean }>();
  let backupTimer: unknown = null;
  let backupKey = "";
  let backupWanted = false;
  const takeBackup = async (force: boolean): Promise<boolean> => {
    const s = store.getState();
    const id = s.workspace.activeTabId;
    if (id === null) return false;
    const live: LiveState = s.live;
    const last = lastSnapshot.get(id);
    if (!force && last && last.document === live.document && last.filePath === live.filePath && last.isSaved === live.isSaved) {
      return true;
    }
    lastSnapshot.set(id, { document: live.document, filePath: live.filePath, isSaved: live.isSaved });
    await texts.prepare([live.document], pause);
    const { count, written } = backups.add(id, live, timers.now(), s.settings.backupMaxSnapshots);
    setBackupCount(count);
    return written;
  };
  const fireBackup = () => {
    backupTimer = null;
    armBackupTimer(store.getState(), true);
    if (store.getState().gesture.kind !== "none") backupWanted = true;
    else void takeBackup(false);
  };
  const armBackupTimer = (s: EditorState, again = false) => {
    const on = s.settings.backupEnabled !== false && s.workspace.screen === "editor" && s.workspace.activeTabId !== null;
    const seconds = Math.max(10, intervalSeconds(s.settings.backupIntervalSeconds, DEFAULT_BACKUP_SECONDS));
    const key = on ? `${s.workspace.activeTabId}|${seconds}|${s.settings.backupMaxSnapshots}` : "";
    if (key === backupKey && !again) return;
    backupKey = key;
    if (backupTimer !== null) timers.clearTimeout(backupTimer);
    backupTimer = on ? timers.setTimeout(fireBackup, seconds * 1000) : null;
  };
  const setBackupCount = (count: number) =>
    store.update((s) => (s.workspace.backupCount === count ? s : { ...s, workspace: { ...s.workspace, backupCount: count } }));

  // --- Following the store -------------------------------------------------------------------
  let seen = store.getState();
  let countedTab: string | null | undefined;
  const follow = () => {
    let s = store.getState();
    const before = seen;
    seen = s;
    if (s.workspace.activeTabId !== countedTab) {
      countedTab = s.workspace.activeTabId;
      setBackupCount(countedTab === null ? 0 : backups.count(countedTab));
      s = seen = store.getState();
    }
    if (s.settings.restoreLastSession !== before.settings.restoreLastSession) {
      if (s.settings.restoreLastSession === false) {
        session.cancel();
        lastWritten = null;
        void storage.removeItem(sessionKey);
      } else {
        writeSession(false);
      }
    } else if (sessionInputsChanged(before, s)) {
      if (s.gesture.kind === "none") session.schedule();
      else sessionDirty = true;
    } else if (sessionDirty && s.gesture.kind === "none" && !session.pending) {
      session.schedule();
    }
    if (backupWanted && s.gesture.kind === "none") {
      backupWanted = false;
      void takeBackup(false);
    }
    armBackupTimer(s);
    checkAutosave(s);
  };
  const unsubscribe = store.subscribe(follow);
  if (seen.settings.restoreLastSession === false && storage.getItem(sessionKey) !== null) void storage.removeItem(sessionKey);
  countedTab = undefined;
  follow();

  return {
    async flush() {
      session.cancel();
      // At close there is no frame to keep smooth: the record is written at once.
      writeSession(false);
      await storage.whenIdle();
    },
    backupNow: () => takeBackup(true),
    stop() {
      stopped = true;
      unsubscribe();
      session.cancel();
      if (saveTimer !== null) timers.clearTimeout(saveTimer);
      if (backupTimer !== null) timers.clearTimeout(backupTimer);
    },
  };
}

function sessionInputsChanged(a: EditorState, b: EditorState): boolean {
  return (
    a.workspace.screen !== b.workspace.screen ||
    a.workspace.tabs !== b.workspace.tabs ||
    a.workspace.activeTabId !== b.workspace.activeTabId ||
    a.workspace.tabStates !== b.workspace.tabStates ||
    a.live.document !== b.live.document ||
    a.live.filePath !== b.live.filePath ||
    a.live.isSaved !== b.live.isSaved ||
    a.live.selection !== b.live.selection ||
    a.live.primarySelection !== b.live.primarySelection ||
    a.view !== b.view ||
    a.settings.locale !== b.settings.locale
  );
}

/** The documents a session record of this state holds. */
function sessionDocuments(s: EditorState): MapDocument[] {
  const docs = [s.live.document];
  for (const tab of s.workspace.tabs) {
    if (tab.id !== s.workspace.activeTabId && s.workspace.tabStates[tab.id]) docs.push(s.workspace.tabStates[tab.id].file);
  }
  return docs;
}

/** Whether two records given in parts are the same text part by part (the same strings, mostly). */
function sameParts(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((part, i) => part === b[i]);
}

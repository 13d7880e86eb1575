// Restoring the active tab's latest backup and clearing its backups: the settings dialog's two
// backup buttons.
import { normalizeLoadedDocument } from "../core/normalize";
import { readBackups } from "./backups";
import type { Editor } from "./editor";
import { isValidTabState } from "./session";
import type { TabState } from "./store";
import { loadTabState, settleBeforeReplace } from "./tabs";

/** The dialog that asks before a map is replaced by its latest backup. */
export const RESTORE_PROMPT = "restoreBackupPrompt";

/**
 * Asks before the active map is replaced by its latest backup: true to go ahead. The dialog takes
 * the place of any other (the settings dialog the button sits in); a flow already waiting for
 * another dialog's answer ends without one, as with the file flows' prompts.
 */
export function askRestore(editor: Editor): Promise<boolean> {
  return new Promise((resolve) => {
    const earlier = [...editor.waiting.values()];
    editor.waiting.clear();
    for (const answer of earlier) answer(undefined);
    editor.waiting.set(RESTORE_PROMPT, (answer) => resolve(answer === true));
    editor.store.update((s) => ({ ...s, dialog: RESTORE_PROMPT }));
  });
}

/** The prompt's answer: true restores, false (or the backdrop) keeps the map. */
export function answerRestore(editor: Editor, restore: boolean): void {
  const resolve = editor.waiting.get(RESTORE_PROMPT);
  editor.waiting.delete(RESTORE_PROMPT);
  editor.store.update((s) => (s.dialog === RESTORE_PROMPT ? { ...s, dialog: null } : s));
  resolve?.(restore);
}

/**
 * Replaces the active tab's map by its latest backup. The current state is backed up first, so
 * the restore can itself be undone from the backups, and the user is asked before anything is
 * replaced. The restored map is normalised like an opened file and stays unsaved; it is not
 * saved automatically until the user saves it, so it never overwrites a newer file by itself.
 * Answers whether the map was replaced.
 */
export async function restoreLatestBackup(editor: Editor): Promise<boolean> {
  const { store, platform } = editor;
  const tabId = store.getState().workspace.activeTabId;
  if (tabId === null) return false;
  const latest = readBackups(platform.storage, tabId)[0];
  if (!latest || typeof latest !== "object" || !isValidTabState(latest.doc)) return false;
  settleBeforeReplace(editor);
  const s = store.getState();
  const { count } = editor.backups.add(tabId, s.live, platform.timers.now(), s.settings.backupMaxSnapshots);
  store.update((st) => ({ ...st, workspace: { ...st.workspace, backupCount: count } }));
  if (!(await editor.confirmRestoreBackup(tabId))) return false;

  const stored = latest.doc;
  let file;
  try {
    file = normalizeLoadedDocument(stored.file, editor.measurer);
  } catch {
    platform.logError("Failed to restore backup");
    return false;
  }
  const texts = (stack: readonly unknown[]) => stack.filter((entry): entry is string => typeof entry === "string");
  const state: TabState = {
    file,
    filePath: typeof stored.filePath === "string" ? stored.filePath : null,
    isSaved: false,
    undoStack: texts(stored.undoStack),
    redoStack: texts(stored.redoStack),
  };
  const now = store.getState().workspace;
  if (!now.tabs.some((t) => t.id === tabId)) return false;
  editor.autosaveHeld.add(tabId);
  store.update((st) => ({ ...st, workspace: { ...st.workspace, tabStates: { ...st.workspace.tabStates, [tabId]: state } } }));
  if (now.activeTabId === tabId) loadTabState(editor, state);
  return true;
}

/** Removes the active tab's backups from storage; other tabs keep theirs. */
export async function clearBackups(editor: Editor): Promise<boolean> {
  const tabId = editor.store.getState().workspace.activeTabId;
  if (tabId === null) return false;
  const written = editor.backups.clear(tabId);
  editor.store.update((s) => (s.workspace.backupCount === 0 ? s : { ...s, workspace: { ...s.workspace, backupCount: 0 } }));
  return written;
}

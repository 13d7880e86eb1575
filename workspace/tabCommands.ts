// The rows of the command table for tabs, the home screen and the backups.
import type { Command } from "./commandKit";
import { answerRestore, clearBackups, RESTORE_PROMPT, restoreLatestBackup } from "./restoreBackup";
import { activateTab, closeTab, cycleTabs, goHome, moveTab, openNewTab, resumeWork } from "./tabs";

const hasTabs = (s: { workspace: { tabs: readonly unknown[] } }) => s.workspace.tabs.length > 0;
const hasActiveTab = (s: { workspace: { activeTabId: string | null } }) => s.workspace.activeTabId !== null;

export const tabCommands = {
  /** New map in a new tab: the ribbon's New, the home screen's Create, the strip's "+", Command+N and Command+T. */
  newTab: {
    labels: { label: "homeCreateNew" },
    shortcuts: ["new", "newTab"],
    run: (editor) => openNewTab(editor),
  } as Command<[], string>,
  /** Closes the given tab, or the active one; asks first when it has unsaved changes. */
  closeTab: {
    shortcuts: ["closeTab"],
    enabled: (s) => hasTabs(s) && (s.workspace.screen === "editor" || s.workspace.activeTabId !== null),
    run(editor, tabId?: string) {
      const id = tabId ?? editor.store.getState().workspace.activeTabId;
      return id === null ? Promise.resolve(false) : closeTab(editor, id);
    },
  } as Command<[string?], Promise<boolean>>,
  nextTab: { shortcuts: ["nextTab"], run: (editor) => cycleTabs(editor, 1) } as Command,
  prevTab: { shortcuts: ["prevTab"], run: (editor) => cycleTabs(editor, -1) } as Command,
  /** A click on a tab or on its entry of the home screen; the active tab reloads. */
  activateTab: { run: (editor, tabId: string) => activateTab(editor, tabId) } as Command<[string]>,
  /** A tab dragged onto another takes its place. */
  moveTab: { run: (editor, draggedId: string, targetId: string) => moveTab(editor, draggedId, targetId) } as Command<[string, string]>,
  goHome: { labels: { label: "home" }, enabled: hasActiveTab, run: (editor) => goHome(editor) } as Command,
  resumeWork: { labels: { label: "homeResume" }, enabled: hasTabs, run: (editor) => resumeWork(editor) } as Command,
  /** The strip's toggle: shows or hides the tabs, remembered in the settings. */
  toggleTabBar: {
    labels: { label: "collapse" },
    run: (editor) => editor.run("updateSettings", { showTabBar: editor.store.getState().settings.showTabBar === false }),
  } as Command,
  restoreLatestBackup: {
    labels: { label: "backupRestoreLatest" },
    enabled: hasActiveTab,
    run: (editor) => restoreLatestBackup(editor),
  } as Command<[], Promise<boolean>>,
  /** The restore prompt's buttons. */
  answerRestorePrompt: {
    enabled: (s) => s.dialog === RESTORE_PROMPT,
    run: (editor, restore: boolean) => answerRestore(editor, restore),
  } as Command<[boolean]>,
  clearBackups: {
    labels: { label: "backupClear" },
    enabled: hasActiveTab,
    run: (editor) => clearBackups(editor),
  } as Command<[], Promise<boolean>>,
} satisfies Record<string, Command<never[], unknown>>;

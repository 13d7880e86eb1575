// Command rows of the ribbon and the format panel themselves: which ribbon tab and menu show,
// collapsing, the panel's tab and icon category, the light/dark switch and the view toggles. None of them touches a document.
import type { Editor } from "./editor";
import { hasPrimary, type Command } from "./commandKit";
import type { PanelTab, RibbonMenu, RibbonTab, ShellState } from "./shell";

/** Merges a change into the shell state; an unchanged state tells no listener. */
export function editShell(editor: Editor, change: Partial<ShellState> | ((shell: ShellState) => Partial<ShellState>)): void {
  editor.store.update((s) => {
    const patch = typeof change === "function" ? change(s.shell) : change;
    const keys = Object.keys(patch) as (keyof ShellState)[];
    if (keys.every((k) => s.shell[k] === patch[k])) return s;
    return { ...s, shell: { ...s.shell, ...patch } };
  });
}

/** Flips a settings flag through the settings command, so the record is stored at once. */
function flipSetting(editor: Editor, key: "darkMode" | "showGrid" | "showTabBar"): void {
  const settings = editor.store.getState().settings;
  editor.run("updateSettings", { [key]: !settings[key] });
}

export const ribbonCommands = {
  /** A ribbon tab was clicked: it shows, and a collapsed ribbon expands. */
  selectRibbonTab: {
    run: (editor, tab: RibbonTab) => editShell(editor, { ribbonTab: tab, ribbonCollapsed: false }),
  } as Command<[RibbonTab]>,
  toggleRibbonCollapsed: {
    run: (editor) => editShell(editor, (shell) => ({ ribbonCollapsed: !shell.ribbonCollapsed, openMenu: null })),
  } as Command,
  /** A picker was clicked: its menu opens, or closes when it is the one open; any other closes. */
  toggleRibbonMenu: {
    run: (editor, menu: RibbonMenu) => editShell(editor, (shell) => ({ openMenu: shell.openMenu === menu ? null : menu })),
  } as Command<[RibbonMenu]>,
  closeRibbonMenu: { run: (editor) => editShell(editor, { openMenu: null }) } as Command,

  toggleDarkMode: { labels: { label: "darkMode" }, run: (editor) => flipSetting(editor, "darkMode") } as Command,
  toggleShowGrid: { labels: { label: "showGrid" }, run: (editor) => flipSetting(editor, "showGrid") } as Command,
  toggleShowTabBar: { labels: { label: "showTabBar" }, run: (editor) => flipSetting(editor, "showTabBar") } as Command,
  togglePanel: {
    labels: { label: "settingsPanel" },
    run: (editor) => editShell(editor, (shell) => ({ panelOpen: !shell.panelOpen })),
  } as Command,
  /** Opens the format panel, on the given tab when one is named (the topic popover does so). */
  openPanel: {
    run: (editor, tab?: PanelTab) => editShell(editor, (shell) => ({ panelOpen: true, panelTab: tab ?? shell.panelTab })),
  } as Command<[PanelTab?]>,
  setPanelTab: { run: (editor, tab: PanelTab) => editShell(editor, { panelTab: tab }) } as Command<[PanelTab]>,
  setIconCategory: { run: (editor, id: string) => editShell(editor, { iconCategory: id }) } as Command<[string]>,
  // The sidebar and the settings button run rows of shellCommands.ts (toggleSidebar, openSettings).
  dismissNotice: { run: (editor) => editShell(editor, { notice: null }) } as Command,

  /** The icon picker: the emoji becomes the primary topic's icon, or clears it when it already is. */
  toggleTopicIcon: {
    labels: { label: "icon" },
    enabled: hasPrimary,
    run(editor, emoji: string) {
      const live = editor.store.getState().live;
      const id = live.primarySelection as string;
      editor.run("updateNode", id, { icon: live.document.nodes[id].icon === emoji ? null : emoji });
    },
  } as Command<[string]>,
} satisfies Record<string, Command<never[], unknown>>;

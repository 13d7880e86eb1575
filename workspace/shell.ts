// What the ribbon and the format panel remember while the interface runs: the ribbon tab, its
// open menu and collapsed flag, the panel's open flag, tab and icon category, and the notice shown when a chosen file is refused. None of it is saved.

export const ribbonTabs = ["start", "insert", "pageStyle", "view"] as const;
export type RibbonTab = (typeof ribbonTabs)[number];
export type RibbonMenu = "layout" | "edge" | "export";

export const panelTabs = ["nodeStyle", "spacing", "theme", "background", "notes"] as const;
export type PanelTab = (typeof panelTabs)[number];

export interface ShellState {
  readonly ribbonTab: RibbonTab;
  readonly openMenu: RibbonMenu | null;
  readonly ribbonCollapsed: boolean;
  readonly panelOpen: boolean;
  readonly panelTab: PanelTab;
  readonly iconCategory: string;
  /** A short line telling the user why a chosen file was refused; null when there is none. */
  readonly notice: string | null;
}

export const initialShell: ShellState = {
  ribbonTab: "start",
  openMenu: null,
  ribbonCollapsed: false,
  panelOpen: true,
  panelTab: "nodeStyle",
  iconCategory: "all",
  notice: null,
};

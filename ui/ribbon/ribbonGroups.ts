// What the ribbon's content row holds on each ribbon tab: groups of buttons, each naming the
// command it runs by id, its label key, its picture and when it shows as active. The export menu
// is pinned after every tab's groups.
import type { StringKey } from "../../strings/stringKeys";
import type { RibbonTab } from "../../workspace/shell";
import type { EditorState } from "../../workspace/store";
import type { IconName } from "./icons";

export interface RibbonButtonRow {
  readonly command: string;
  readonly label: StringKey;
  readonly icon: IconName;
  readonly active?: (state: EditorState) => boolean;
}

export type RibbonItem = RibbonButtonRow | "layoutPicker" | "edgePicker" | "zoom";

export interface RibbonGroup {
  /** The label key under the group; null for an unlabelled group. */
  readonly label: StringKey | null;
  readonly items: readonly RibbonItem[];
}

const addChild: RibbonButtonRow = { command: "addChild", label: "addChild", icon: "addChild" };
const addSibling: RibbonButtonRow = { command: "addSibling", label: "addSibling", icon: "addSibling" };

export const ribbonGroups: Record<RibbonTab, readonly RibbonGroup[]> = {
  start: [
    { label: "file", items: [
      { command: "newTab", label: "newFile", icon: "plusCircle" },
      { command: "open", label: "open", icon: "folder" },
      { command: "save", label: "save", icon: "save" },
      { command: "saveAs", label: "saveAs", icon: "saveAs" },
    ] },
    { label: "clipboard", items: [
      { command: "cut", label: "cut", icon: "scissors" },
      { command: "copy", label: "copy", icon: "copy" },
      { command: "paste", label: "paste", icon: "clipboard" },
    ] },
    { label: "topic", items: [addChild, addSibling, { command: "deleteNode", label: "deleteNode", icon: "trash" }] },
    { label: null, items: [
      { command: "undo", label: "undo", icon: "undo" },
      { command: "redo", label: "redo", icon: "redo" },
      { command: "openFind", label: "findReplace", icon: "findReplace" },
      { command: "openRename", label: "rename", icon: "rename" },
    ] },
  ],
  insert: [
    { label: "topic", items: [addChild, addSibling] },
    { label: "insert", items: [
      { command: "addImage", label: "addImage", icon: "image" },
      { command: "addRelationship", label: "addRelation", icon: "link" },
      { command: "removeRelationships", label: "removeRelation", icon: "trash" },
    ] },
    { label: "file", items: [{ command: "importFile", label: "importFile", icon: "folder" }] },
  ],
  pageStyle: [
    { label: "layout", items: ["layoutPicker"] },
    { label: "edgeStyle", items: ["edgePicker"] },
  ],
  view: [
    { label: "statusZoom", items: ["zoom"] },
    { label: null, items: [
      { command: "toggleShowTabBar", label: "showTabBar", icon: "plusCircle", active: (s) => s.settings.showTabBar !== false },
      { command: "toggleSidebar", label: "sidebar", icon: "sidebarLeft", active: (s) => s.sidebarOpen },
      { command: "togglePanel", label: "settingsPanel", icon: "sidebarRight", active: (s) => s.shell.panelOpen },
      { command: "toggleShowGrid", label: "showGrid", icon: "grid", active: (s) => s.settings.showGrid === true },
      { command: "toggleFocus", label: "focusMode", icon: "magnifier", active: (s) => s.focusId !== null },
      { command: "clearFocus", label: "focusClear", icon: "cross" },
      { command: "collapseAll", label: "collapseAll", icon: "minus" },
      { command: "expandAll", label: "expandAll", icon: "plus" },
    ] },
  ],
};

/** The export menu's entries: fixed labels (not translated), pictures and commands, in menu order. */
export const exportEntries: readonly { readonly label: string; readonly icon: IconName; readonly command: string }[] = [
  { label: "JSON", icon: "braces", command: "exportJson" },
  { label: "PNG", icon: "image", command: "exportPng" },
  { label: "JPG", icon: "jpg", command: "exportJpeg" },
  { label: "SVG", icon: "svgFile", command: "exportSvg" },
  { label: "PDF", icon: "pdf", command: "exportPdf" },
  { label: "MD", icon: "md", command: "exportMarkdown" },
  { label: "TXT", icon: "txt", command: "exportOutline" },
  { label: "OPML", icon: "opml", command: "exportOpml" },
];

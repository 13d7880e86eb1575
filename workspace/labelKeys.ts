import type { StringKey } from "../strings/stringKeys";
import { shortcutActionIds, type ShortcutActionId } from "./shortcuts";

/** Label keys of the layouts, indexed by layout id 0–4. */
export const layoutLabelKeys = [
  "leftToRight",
  "rightToLeft",
  "topToBottom",
  "bottomToTop",
  "radial",
] as const satisfies readonly StringKey[];

/** Label keys of the edge styles, indexed by edge style id 0–2. */
export const edgeStyleLabelKeys = ["bezier", "straight", "orthogonal"] as const satisfies readonly StringKey[];

const ribbonTabKeys = {
  start: "tabStart",
  insert: "tabInsert",
  pageStyle: "tabPageStyle",
  view: "tabView",
} as const satisfies Record<string, StringKey>;

/** The label key of a ribbon tab: "tab" and the tab id with its first letter in upper case. */
export function ribbonTabKey(tabId: keyof typeof ribbonTabKeys): StringKey {
  return ribbonTabKeys[tabId];
}

const shapeKeys = {
  "rounded-rectangle": "roundedRectangle",
  rectangle: "rectangle",
  ellipse: "ellipse",
} as const satisfies Record<string, StringKey>;

/** The tooltip key of a topic shape; "rounded-rectangle" is the only one renamed. */
export function shapeKey(shape: keyof typeof shapeKeys): StringKey {
  return shapeKeys[shape];
}

const pictureFitKeys = {
  cover: "bgImageCover",
  contain: "bgImageContain",
  fill: "bgImageFill",
} as const satisfies Record<string, StringKey>;

/** The label key of a background picture fit. */
export function pictureFitKey(fit: keyof typeof pictureFitKeys): StringKey {
  return pictureFitKeys[fit];
}

// Shortcut actions whose row label is not the text named by the action id itself; every other
// action id is its own label key.
const renamedShortcutLabels: Readonly<Partial<Record<ShortcutActionId, StringKey>>> = {
  new: "newFile",
  deleteNodeBackspace: "deleteNode",
  editNodeSpace: "editNode",
  editNodeF2: "editNode",
};

const actionIds: ReadonlySet<string> = new Set(shortcutActionIds);

/**
 * The label key of a row of the shortcut list, or undefined for an id that names no action.
 * The two Space and F2 editing bindings share the `editNode` label, Backspace shares `deleteNode`.
 */
export function shortcutLabelKey(actionId: string): StringKey | undefined {
  if (!actionIds.has(actionId)) return undefined;
  return renamedShortcutLabels[actionId as ShortcutActionId] ?? (actionId as StringKey);
}

// The keyboard shortcut table: the 21 actions in their fixed order, their default bindings, the
// four locked actions and the normalisation every stored or edited table passes through.
//
//   shortcutActionIds        the action ids in table order (dialog list order, dispatch order)
//   defaultShortcuts         frozen default table; each binding carries only the flags that are set
//   copyDefaultShortcuts()   a fresh, mutable copy of the default table
//   lockedShortcutActions    save, saveAs, undo, redo: always bound to their defaults
//   shortcutSignature(b)     "KeyS:1:0:0:1" style text; "" for a binding without a keyId
//   normalizeShortcuts(t)    any value -> a table of exactly the 21 actions, each with a keyId

export interface ShortcutBinding {
  /** Physical key code of the UI Events code values, e.g. "KeyS", "Tab", "Space", "F2". */
  keyId: string;
  meta?: boolean;
  ctrl?: boolean;
  alt?: boolean;
  shift?: boolean;
}

export const shortcutActionIds = [
  "save",
  "saveAs",
  "open",
  "new",
  "newTab",
  "closeTab",
  "nextTab",
  "prevTab",
  "undo",
  "redo",
  "search",
  "copy",
  "cut",
  "paste",
  "addChild",
  "addSibling",
  "deleteNode",
  "deleteNodeBackspace",
  "panMode",
  "editNodeSpace",
  "editNodeF2",
] as const;

export type ShortcutActionId = (typeof shortcutActionIds)[number];

export type ShortcutTable = Record<ShortcutActionId, ShortcutBinding>;

function bind(keyId: string, ...flags: ("meta" | "ctrl" | "alt" | "shift")[]): ShortcutBinding {
  const binding: ShortcutBinding = { keyId };
  for (const flag of flags) binding[flag] = true;
  return Object.freeze(binding);
}

export const defaultShortcuts: Readonly<ShortcutTable> = Object.freeze({
  save: bind("KeyS", "meta"),
  saveAs: bind("KeyS", "meta", "shift"),
  open: bind("KeyO", "meta"),
  new: bind("KeyN", "meta"),
  newTab: bind("KeyT", "meta"),
  closeTab: bind("KeyW", "meta"),
  nextTab: bind("Tab", "ctrl"),
  prevTab: bind("Tab", "ctrl", "shift"),
  undo: bind("KeyZ", "meta"),
  redo: bind("KeyZ", "meta", "shift"),
  search: bind("KeyF", "meta"),
  copy: bind("KeyC", "meta"),
  cut: bind("KeyX", "meta"),
  paste: bind("KeyV", "meta"),
  addChild: bind("Tab"),
  addSibling: bind("Enter"),
  deleteNode: bind("Delete"),
  deleteNodeBackspace: bind("Backspace"),
  panMode: bind("Space"),
  editNodeSpace: bind("Space"),
  editNodeF2: bind("F2"),
});

export const lockedShortcutActions: readonly ShortcutActionId[] = Object.freeze(["save", "saveAs", "undo", "redo"] as const);

const actionIdSet: ReadonlySet<string> = new Set(shortcutActionIds);

export function isShortcutActionId(id: string): id is ShortcutActionId {
  return actionIdSet.has(id);
}

/** A fresh table in table order whose bindings can be changed without touching the defaults. */
export function copyDefaultShortcuts(): ShortcutTable {
  const table = {} as ShortcutTable;
  for (const id of shortcutActionIds) table[id] = { ...defaultShortcuts[id] };
  return table;
}

/** Two bindings are the same key combination exactly when their signatures are equal. */
export function shortcutSignature(binding: ShortcutBinding | null | undefined): string {
  if (!binding || !binding.keyId) return "";
  const bit = (flag: boolean | undefined) => (flag ? "1" : "0");
  return [binding.keyId, bit(binding.meta), bit(binding.ctrl), bit(binding.alt), bit(binding.shift)].join(":");
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Builds a table of exactly the 21 actions in table order from whatever was stored or edited.
 * Usable bindings are kept with all four flags spelled out; locked actions always get their
 * defaults, and no other action may take a locked action's combination (it falls back to its
 * own default instead). Other duplicates are allowed.
 */
export function normalizeShortcuts(shortcuts: unknown): ShortcutTable {
  const table = copyDefaultShortcuts();
  if (isRecord(shortcuts)) {
    for (const [id, binding] of Object.entries(shortcuts)) {
      if (!isShortcutActionId(id) || !isRecord(binding)) continue;
      const keyId = binding.keyId;
      if (typeof keyId !== "string" || keyId === "") continue;
      table[id] = {
        keyId,
        meta: Boolean(binding.meta),
        ctrl: Boolean(binding.ctrl),
        alt: Boolean(binding.alt),
        shift: Boolean(binding.shift),
      };
    }
  }
  for (const id of lockedShortcutActions) table[id] = { ...defaultShortcuts[id] };
  const reserved = new Set(lockedShortcutActions.map((id) => shortcutSignature(table[id])));
  const locked: ReadonlySet<string> = new Set(lockedShortcutActions);
  for (const id of shortcutActionIds) {
    if (!table[id].keyId) table[id] = { ...defaultShortcuts[id] };
    else if (!locked.has(id) && reserved.has(shortcutSignature(table[id]))) table[id] = { ...defaultShortcuts[id] };
  }
  return table;
}

/**
 * A binding as the settings dialog shows it: "Cmd/Ctrl + Shift + S", "Ctrl + Tab", "F2", "-" for
 * none. The command modifier reads "Cmd/Ctrl"; Meta with Ctrl reads "Meta".
 */
export function bindingText(binding: ShortcutBinding | null | undefined): string {
  if (!binding || !binding.keyId) return "-";
  const parts: string[] = [];
  if (binding.meta && !binding.ctrl) parts.push("Cmd/Ctrl");
  if (binding.meta && binding.ctrl) parts.push("Meta");
  if (binding.ctrl) parts.push("Ctrl");
  if (binding.alt) parts.push("Alt");
  if (binding.shift) parts.push("Shift");
  parts.push(binding.keyId.replace("Key", ""));
  return parts.join(" + ");
}

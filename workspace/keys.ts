// The keyboard: one key-down handler and one key-up handler for the whole window, which turn key
// presses into commands of the command table. Key-down serves, in order: shortcut capture for the
// settings dialog, the fixed undo and redo keys, the filters that leave typing alone, the fixed tab
// keys and arrow navigation, the Space flag, and the user's shortcut table.
//
// Shortcuts match the character the keyboard layout produces: on a German layout the key printed
// Y (physical code "KeyZ") is Y, so Ctrl+Y redoes and never undoes. The physical code counts only
// when the layout produces no Latin letter, so a Russian or Greek layout still undoes with the key
// in Z's place.
import type { Editor } from "./editor";
import { commandForShortcut } from "./commands";
import { shortcutActionIds, shortcutSignature, type ShortcutActionId, type ShortcutBinding } from "./shortcuts";
import type { EditorState } from "./store";
import { activateTabAt, cycleTabs } from "./tabs";
import { ZOOM_TO_FIT_KEY } from "./viewCommands";

export { startCapture, stopCapture } from "./capture";

/** A key event as the dispatcher needs it. */
export interface KeyInput {
  /** The character or key name the layout produces ("z", "Z", "я", "Enter"). */
  key: string;
  /** The physical key ("KeyZ", "Space", "ShiftLeft"). */
  code: string;
  ctrl: boolean;
  meta: boolean;
  alt: boolean;
  shift: boolean;
  /** The key belongs to a running composition of an input method. */
  composing: boolean;
  /** Where the key goes: the capture box, another text field of the page, or anywhere else. */
  target: "capture" | "field" | "other";
  /** The capture box's text at the press. */
  captureText: string;
}

/** What the page must do with the event. */
export interface KeyOutcome {
  preventDefault: boolean;
  /** Keep every other listener from seeing the key. */
  stop: boolean;
}

const pass: KeyOutcome = { preventDefault: false, stop: false };
const taken: KeyOutcome = { preventDefault: true, stop: false };

const MODIFIER_CODES = new Set(["ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft", "AltRight", "MetaLeft", "MetaRight", "OSLeft", "OSRight"]);
const TYPING_KEYS = new Set(["Enter", "Escape", "Backspace", "Delete", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End"]);

/** True on the platforms whose command key is Meta. */
export function isApplePlatform(platform: string): boolean {
  return /mac|iphone|ipad/i.test(platform);
}

/**
 * Whether the key is the one a binding names. A letter or digit binding ("KeyZ", "Digit1")
 * matches the character the layout produces when that is a Latin letter or a digit, and the
 * physical key only otherwise; every other key ("Tab", "F2", "Space") matches its physical code.
 */
export function keyMatches(keyId: string, input: Pick<KeyInput, "key" | "code">): boolean {
  const letter = /^Key([A-Z])$/.exec(keyId);
  const digit = /^Digit([0-9])$/.exec(keyId);
  const produced = input.key.length === 1 ? input.key.toLowerCase() : "";
  if (letter || digit) {
    if (/^[a-z0-9]$/.test(produced)) return produced === (letter ? letter[1].toLowerCase() : digit![1]);
    return input.code === keyId;
  }
  return input.code === keyId;
}

/** Whether a binding matches a key press, the command modifier standing for Meta on Apple platforms. */
export function matchesShortcut(binding: ShortcutBinding, input: KeyInput, apple: boolean): boolean {
  if (!keyMatches(binding.keyId, input)) return false;
  if (Boolean(binding.alt) !== input.alt || Boolean(binding.shift) !== input.shift) return false;
  if (binding.meta && !binding.ctrl) {
    const command = apple ? input.meta : input.ctrl;
    const other = apple ? input.ctrl : input.meta;
    return command && !other;
  }
  return Boolean(binding.meta) === input.meta && Boolean(binding.ctrl) === input.ctrl;
}

const producesCharacter = (input: KeyInput) => [...input.key].length === 1;

/** The key-down handler. */
export function keyDown(editor: Editor, input: KeyInput, apple: boolean): KeyOutcome {
  const s = editor.store.getState();
  if (s.shortcutCapture.action !== null) return captureKey(editor, input);
  // Keys pressed while a dialog is open belong to the dialog.
  if (s.dialog !== null) return pass;
  if (s.popover !== null && input.key === "Escape" && !input.composing) {
    editor.run("closePopover");
    return taken;
  }
  const onEditor = s.workspace.screen === "editor";
  const editing = s.live.editingNodeId !== null;
  const command = input.ctrl || input.meta;

  if (onEditor && !editing && command && !input.alt) {
    const z = keyMatches("KeyZ", input);
    const y = keyMatches("KeyY", input);
    if ((z && !input.shift) || (z && input.shift) || (y && !input.shift)) {
      editor.run(z && !input.shift ? "undo" : "redo");
      return { preventDefault: true, stop: true };
    }
  }

  if (leaveToTyping(s, input, editing)) return pass;

  if (onEditor) {
    const tabs = s.workspace.tabs;
    const commandKey = apple ? input.meta : input.ctrl;
    if (commandKey && !input.alt && /^[1-9]$/.test(input.key)) {
      const n = Number(input.key);
      activateTabAt(editor, n === 9 ? tabs.length - 1 : n - 1);
      return taken;
    }
    const cycle = tabCycle(input, apple);
    if (cycle !== 0) {
      cycleTabs(editor, cycle);
      return taken;
    }
    if (!input.ctrl && !input.meta && !input.alt) {
      const direction = ({ ArrowUp: "up", ArrowDown: "down", ArrowLeft: "left", ArrowRight: "right" } as const)[input.key as "ArrowUp"];
      if (direction) {
        editor.run("navigate", direction);
        return taken;
      }
    }
  }

  if (input.code === "Space") editor.run("setSpaceHeld", true);

  const action = shortcutActionIds.find((id) => matchesShortcut(s.settings.shortcuts[id], input, apple));
  if (action) {
    const binding = s.settings.shortcuts[action];
    const singleKey = !binding.meta && !binding.ctrl && !binding.alt;
    if (singleKey && s.settings.singleKeyShortcutsEnabled === false && action !== "editNodeF2") return pass;
    if (onEditor || action === "new" || action === "newTab") runAction(editor, action);
    return taken;
  }
  // Zoom to fit is not an action of the shortcut table, so it has a fixed key, checked after the
  // table so that a binding the user chose for the same keys wins.
  if (onEditor && isZoomToFitKey(input, apple)) {
    editor.run("zoomToFit");
    return taken;
  }
  if (input.key === "F2" && s.live.primarySelection !== null) {
    editor.run("beginEditing");
    return taken;
  }
  return pass;
}

/** Keys that belong to a text being typed: the edit box, another field, or the capture box once it holds text. */
function leaveToTyping(s: EditorState, input: KeyInput, editing: boolean): boolean {
  if (editing || input.target === "field") return true;
  if (input.target !== "capture" || s.workspace.screen !== "editor") return false;
  // A key that belongs to a composition is the input method's, Enter and Space included.
  if (input.composing) return true;
  if (input.captureText.trim() === "" || input.ctrl || input.meta || input.alt) return false;
  return TYPING_KEYS.has(input.key) || producesCharacter(input);
}

/** Ctrl+Shift+H (Cmd+Shift+H on Apple platforms), by the letter the layout produces. */
function isZoomToFitKey(input: KeyInput, apple: boolean): boolean {
  const command = apple ? input.meta && !input.ctrl : input.ctrl && !input.meta;
  return command && input.shift === ZOOM_TO_FIT_KEY.shift && !input.alt && keyMatches(ZOOM_TO_FIT_KEY.keyId, input);
}

/** +1, −1 or 0: whether the key cycles the tabs. */
function tabCycle(input: KeyInput, apple: boolean): number {
  const { ctrl, meta, alt, shift, code } = input;
  if (apple && meta && alt && !ctrl && !shift) {
    if (input.key === "ArrowRight") return 1;
    if (input.key === "ArrowLeft") return -1;
  }
  if (apple && meta && shift && !ctrl && !alt) {
    if (code === "BracketRight") return 1;
    if (code === "BracketLeft") return -1;
  }
  if (ctrl && !meta && !alt && !shift) {
    if (code === "PageDown") return 1;
    if (code === "PageUp") return -1;
  }
  if (ctrl && !meta && !alt && code === "Tab") return shift ? -1 : 1;
  return 0;
}

function runAction(editor: Editor, action: ShortcutActionId): void {
  if (action === "panMode") return; // Holding Space acts through the Space flag.
  if (action === "nextTab" || action === "prevTab") {
    cycleTabs(editor, action === "nextTab" ? 1 : -1);
    return;
  }
  const id = commandForShortcut(action);
  if (id !== undefined) (editor.run as (id: string) => unknown)(id);
}

/** The key-up handler: releasing Space clears the Space flag, wherever the focus is. */
export function keyUp(editor: Editor, input: Pick<KeyInput, "code">): void {
  if (input.code === "Space") editor.run("setSpaceHeld", false);
  const capture = editor.store.getState().shortcutCapture;
  if (capture.action !== null && capture.modifier !== null && capture.modifier.keyId === input.code) {
    // A lone modifier is bound only when it is released without another key.
    acceptCapture(editor, capture.modifier);
  }
}

function captureKey(editor: Editor, input: KeyInput): KeyOutcome {
  const candidate: ShortcutBinding = { keyId: input.code, meta: input.meta, ctrl: input.ctrl, alt: input.alt, shift: input.shift };
  if (MODIFIER_CODES.has(input.code)) {
    // A modifier may be the start of a combination: remember it and decide at its release.
    editor.store.update((s) => ({ ...s, shortcutCapture: { ...s.shortcutCapture, modifier: candidate } }));
    return { preventDefault: true, stop: true };
  }
  acceptCapture(editor, candidate);
  return { preventDefault: true, stop: true };
}

function acceptCapture(editor: Editor, candidate: ShortcutBinding): void {
  const s = editor.store.getState();
  const action = s.shortcutCapture.action;
  if (action === null) return;
  const signature = shortcutSignature(candidate);
  const conflict = shortcutActionIds.some((id) => id !== action && shortcutSignature(s.settings.shortcuts[id]) === signature);
  if (conflict) {
    editor.store.update((st) => ({ ...st, shortcutCapture: { action, hint: "shortcutConflict", modifier: null } }));
    return;
  }
  editor.store.update((st) => ({ ...st, shortcutCapture: { action: null, hint: null, modifier: null } }));
  editor.run("updateSettings", { shortcuts: { ...s.settings.shortcuts, [action]: candidate } });
}

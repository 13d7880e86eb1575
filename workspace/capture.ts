// Shortcut capture for the settings dialog: while an action is being captured, the key dispatcher
// (keys.ts) turns the next key combination into its binding.
import type { Editor } from "./editor";
import type { ShortcutActionId } from "./shortcuts";

/** Starts waiting for a new binding of an action (the settings dialog's change button). */
export function startCapture(editor: Editor, action: ShortcutActionId): void {
  editor.store.update((s) => ({ ...s, shortcutCapture: { action, hint: "shortcutPressNew", modifier: null } }));
}

/** Ends waiting without binding anything (the dialog closed). */
export function stopCapture(editor: Editor): void {
  editor.store.update((s) =>
    s.shortcutCapture.action === null ? s : { ...s, shortcutCapture: { action: null, hint: null, modifier: null } },
  );
}


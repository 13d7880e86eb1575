// How a button of the ribbon or the panel reaches the command table: by id, through one lookup.
// A button whose command is not in the table (yet) is shown greyed and does nothing.
import { useCallback } from "react";
import { useEditor, useEditorObject } from "../canvas/useEditor";
import { commandEnabled, commands, type CommandId } from "../workspace/commands";
import type { Editor } from "../workspace/editor";
import type { EditorState } from "../workspace/store";

export function commandExists(id: string): id is CommandId {
  return Object.hasOwn(commands, id);
}

/** Whether the command with this id exists and may run now. */
export function canRun(id: string, state: EditorState): boolean {
  return commandExists(id) && commandEnabled(id, state);
}

/**
 * Runs a command by id. A panel text field that still has the focus is blurred first, so its
 * typing is stored (in its own topic) before the command acts; buttons themselves never take
 * the focus.
 */
export function runById(editor: Editor, id: string, ...args: unknown[]): unknown {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active.closest(".format-panel")) active.blur();
  if (!commandExists(id)) return undefined;
  const result = (editor.run as (id: string, ...args: unknown[]) => unknown)(id, ...args);
  // An asynchronous command's failure is its own to report; it must not surface as an unhandled rejection.
  if (result instanceof Promise) result.catch((error) => editor.platform.logError(String(error)));
  return result;
}

/** The enabled flag of a command and a runner for it. */
export function useCommand(id: string): { enabled: boolean; run: (...args: unknown[]) => unknown } {
  const editor = useEditorObject();
  const enabled = useEditor((s) => canRun(id, s));
  const run = useCallback((...args: unknown[]) => runById(editor, id, ...args), [editor, id]);
  return { enabled, run };
}

/** Keeps the keyboard focus where it is: the next key still acts on the map. */
export const keepFocus = (e: { preventDefault(): void }) => e.preventDefault();

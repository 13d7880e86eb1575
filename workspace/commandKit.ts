// What command rows are made of: the row type and the small helpers every group of rows uses.
// The table itself is in commands.ts; groups of rows live beside it in their own modules
// (editing, files, tabs…) and are spread into it.
import type { StringKey } from "../strings/stringKeys";
import type { ViewTransform } from "../geometry/view";
import type { Editor } from "./editor";
import type { LiveState } from "./liveState";
import type { ShortcutActionId } from "./shortcuts";
import type { EditorState } from "./store";

/** The label keys of a command on each surface that shows it. */
export interface CommandLabels {
  /** The button's text on the ribbon or a menu entry. */
  readonly label?: StringKey;
  /** The tooltip, when it differs from the label. */
  readonly tooltip?: StringKey;
  /** A fixed text shown as it is in every language (the export formats' "PNG", "PDF"…). */
  readonly text?: string;
}

export interface Command<A extends unknown[] = [], R = void> {
  readonly labels?: CommandLabels;
  /** The shortcut table's actions that run this command. */
  readonly shortcuts?: readonly ShortcutActionId[];
  /** False greys the command out; a disabled command does nothing when run. */
  enabled?(state: EditorState): boolean;
  run(editor: Editor, ...args: A): R;
}

/** Applies a live-state change to the active tab; an unchanged live state changes nothing. */
export function editLive(editor: Editor, change: (live: LiveState) => LiveState): void {
  editor.store.update((s) => {
    const live = change(s.live);
    return live === s.live ? s : { ...s, live };
  });
}

export function setView(editor: Editor, change: (view: ViewTransform) => ViewTransform): void {
  editor.store.update((s) => {
    const view = change(s.view);
    return view === s.view ? s : { ...s, view };
  });
}

export const hasPrimary = (s: EditorState) =>
  s.live.primarySelection !== null && Object.hasOwn(s.live.document.nodes, s.live.primarySelection);
export const hasSelection = (s: EditorState) => s.live.selection.length > 0;
export const onEditor = (s: EditorState) => s.workspace.screen === "editor";

/** A command that runs one bound editing operation on the active tab. */
export function editCommand<A extends unknown[]>(
  op: (live: LiveState, editor: Editor, ...args: A) => LiveState,
  row: Omit<Command<A>, "run"> = {},
): Command<A> {
  return { ...row, run: (editor, ...args) => editLive(editor, (live) => op(live, editor, ...args)) };
}


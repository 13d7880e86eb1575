// The command table: every command a person can invoke, from the ribbon, a shortcut, the popover,
// a context action, a dialog button or the test driver, is one row here. The key dispatcher, the
// ribbon, the popover and the test driver look commands up in this table; nothing else calls an
// editing operation.
//
// A row names its label keys per surface, the shortcut actions that run it, when it is enabled,
// and what it runs. An asynchronous row records the tab it started in and applies its answer to
// that tab only (tabs.ts).
import type { MapDocument, NodePosition } from "../core/model";
import type { Direction, FilePatch, NodePatch } from "../core/operations";
import { applyWheel, panBy, setZoom, zoomIn, zoomOut, type WheelInput } from "../geometry/view";
import { toggleFocus } from "../geometry/focus";
import type { Editor } from "./editor";
import * as editOps from "./editOps";
import { commitFromSnapshot, redo, undo } from "./history";
import { mergeSettings, persistSettings, type AppSettings } from "./settings";
import type { ShortcutActionId } from "./shortcuts";
import { noGesture, noTyping, type EditorState } from "./store";
import { editCommand, editLive, hasPrimary, hasSelection, onEditor, setView, type Command } from "./commandKit";
import { viewCommands } from "./viewCommands";

export type { Command, CommandLabels } from "./commandKit";
import { cancelGesture, exclusive, settleBeforeReplace, storeTyping, tabTicket, updateTab } from "./tabs";
import { styleCommands } from "./styleCommands";
import { acceptPicture } from "./backgroundPicture";
import { shellCommands } from "./shellCommands";
import { doubleClickTopic, endGesture, movePointer, pressCanvas, pressTopic, type PointerInput } from "./gestures";

/** The document with the given topics moved, each moved topic a new record. */
function withPositions(doc: MapDocument, positions: Readonly<Record<string, NodePosition>>): MapDocument {
  const nodes = { ...doc.nodes };
  for (const [id, position] of Object.entries(positions)) {
    if (Object.hasOwn(nodes, id)) nodes[id] = { ...nodes[id], position: { dx: position.dx, dy: position.dy } };
  }
  return { ...doc, nodes };
}

export const commands = {
  undo: {
    labels: { label: "undo" },
    shortcuts: ["undo"],
    enabled: (s) => onEditor(s) && s.live.undoStack.length > 0,
    run(editor) {
      settleBeforeReplace(editor);
      editLive(editor, undo);
    },
  } as Command,
  redo: {
    labels: { label: "redo" },
    shortcuts: ["redo"],
    enabled: (s) => onEditor(s) && s.live.redoStack.length > 0,
    run(editor) {
      settleBeforeReplace(editor);
      editLive(editor, redo);
    },
  } as Command,

  addChild: editCommand((live, e) => editOps.addChild(live, e.deps()), {
    labels: { label: "addChild" }, shortcuts: ["addChild"], enabled: hasPrimary,
  }),
  addSibling: editCommand((live, e) => editOps.addSibling(live, e.deps()), {
    labels: { label: "addSibling" }, shortcuts: ["addSibling"], enabled: hasPrimary,
  }),
  deleteNode: editCommand((live, e) => editOps.deleteNode(live, e.deps()), {
    labels: { label: "deleteNode" }, shortcuts: ["deleteNode", "deleteNodeBackspace"], enabled: hasSelection,
  }),
  navigate: editCommand((live, _e, direction: Direction) => editOps.navigate(live, direction)),
  /** Opens the edit box on the given topic, or on the primary selection; its text starts as the buffer. */
  beginEditing: {
    labels: { label: "editNode" },
    shortcuts: ["editNodeSpace", "editNodeF2"],
    run(editor, id?: string) {
      editor.store.update((s) => {
        const target = id ?? s.live.primarySelection;
        if (target === null) return s;
        const live = editOps.beginEditing(s.live, target);
        if (live === s.live) return s;
        return { ...s, live, typing: { capture: "", composing: false, edit: live.editText } };
      });
    },
  } as Command<[string?]>,
  /** The edit box's text changed. */
  typeInEditBox: {
    enabled: (s) => s.live.editingNodeId !== null,
    run: (editor, text: string) => editor.store.update((s) => ({ ...s, typing: { ...s.typing, edit: text } })),
  } as Command<[string]>,
  /** Enter or a blur in the edit box: its text is stored (trailing blanks removed) and editing ends. */
  commitEditing: {
    enabled: (s) => s.live.editingNodeId !== null,
    run: (editor) => editor.store.update((s) => ({ ...s, live: storeTyping(s, editor), typing: noTyping })),
  } as Command,
  /** Escape in the edit box: editing ends and the title keeps its old text. */
  cancelEditing: {
    enabled: (s) => s.live.editingNodeId !== null,
    run: (editor) =>
      editor.store.update((s) => ({ ...s, live: { ...s.live, editingNodeId: null, editText: "" }, typing: noTyping })),
  } as Command,
  /** The capture box's text or composition changed. */
  typeInCapture: {
    run(editor, text: string, composing: boolean) {
      editor.store.update((s) =>
        s.typing.capture === text && s.typing.composing === composing ? s : { ...s, typing: { ...s.typing, capture: text, composing } },
      );
    },
  } as Command<[string, boolean]>,
  /**
   * Stores the capture box's text into the primary selected topic: the typed text replaces the
   * whole title. A box holding only blanks stores nothing. The box is emptied either way.
   */
  captureCommit: {
    enabled: (s) => s.live.editingNodeId === null && (s.typing.capture !== "" || s.typing.composing),
    run: (editor) => editor.store.update((s) => ({ ...s, live: storeTyping(s, editor), typing: noTyping })),
  } as Command,
  /** Escape in the capture box: the box is emptied and nothing is stored. */
  captureCancel: {
    run: (editor) => editor.store.update((s) => (s.typing === noTyping ? s : { ...s, typing: noTyping })),
  } as Command,
  /** Stores the edit box's text into its topic and ends editing. */
  commitEditedText: editCommand((live, e, id: string, text: string) => ({
    ...editOps.commitEditedText(live, id, text, e.deps()),
    editingNodeId: null,
    editText: "",
  })),
  updateNode: editCommand((live, e, id: string, patch: NodePatch) => editOps.updateNode(live, id, patch, e.deps())),
  updateAllNodes: editCommand((live, e, patch: NodePatch) => editOps.updateAllNodes(live, patch, e.deps())),
  updateFile: editCommand((live, e, patch: FilePatch) => editOps.updateFile(live, patch, e.deps())),
  toggleCollapse: editCommand((live, e, id: string) => editOps.toggleCollapse(live, id, e.deps()), {
    labels: { label: "collapse" },
  }),
  collapseAll: editCommand((live) => editOps.collapseAll(live), { labels: { label: "collapseAll" } }),
  expandAll: editCommand((live) => editOps.expandAll(live), { labels: { label: "expandAll" } }),
  addRelationship: editCommand((live, e) => editOps.addRelationship(live, e.deps()), {
    labels: { label: "addRelation" }, enabled: hasSelection,
  }),
  removeRelationships: editCommand((live) => editOps.removeRelationshipsForSelection(live), {
    labels: { label: "removeRelation" }, enabled: hasSelection,
  }),
  applyLayout: editCommand((live, e, layoutId: number) => editOps.applyLayout(live, layoutId, e.deps()), {
    labels: { label: "layout" },
  }),
  setEdgeStyle: editCommand((live, _e, edgeStyle: number) => editOps.setEdgeStyle(live, edgeStyle), {
    labels: { label: "edgeStyle" },
  }),

  copy: {
    labels: { label: "copy" },
    shortcuts: ["copy"],
    enabled: hasSelection,
    run(editor) {
      const copied = editOps.copy(editor.store.getState().live, editor.platformDeps);
      if (copied) editor.clipboard = copied;
    },
  } as Command,
  cut: {
    labels: { label: "cut" },
    shortcuts: ["cut"],
    enabled: hasPrimary,
    run(editor) {
      editLive(editor, (live) => {
        const result = editOps.cut(live, editor.deps(), editor.platformDeps);
        if (!result) return live;
        editor.clipboard = result.clipboard;
        return result.state;
      });
    },
  } as Command,
  paste: editCommand((live, e) => editOps.paste(live, e.clipboard, e.deps()), {
    labels: { label: "paste" }, shortcuts: ["paste"], enabled: hasPrimary,
  }),

  /**
   * Asks for a picture and attaches it to the topic chosen when the command ran, in the tab it ran
   * in, even when the user has switched tabs meanwhile. The chooser opens before anything is
   * awaited: the web view shows a chooser only close to the user's gesture.
   */
  addImage: {
    labels: { label: "addImage" },
    enabled: hasSelection,
    run(editor) {
      editLive(editor, editOps.beginAddImage);
      const ticket = tabTicket(editor);
      const target = editor.store.getState().live.pictureTarget;
      return exclusive(editor, `picture:${ticket.tabId}`, async () => {
        const file = await editor.platform.chooseFile(["image/*"]);
        if (!acceptPicture(editor, file)) return;
        const picture = await editOps.readPicture(file, editor.platformDeps);
        if (!picture) return;
        updateTab(editor, ticket, (live) => editOps.attachPicture({ ...live, pictureTarget: target }, picture, editor.deps()));
      });
    },
  } as Command<[], Promise<void>>,

  /** Selects the topics in order; the first is primary unless `primary` names another (or null). */
  select: {
    run(editor, ids: readonly string[], primary?: string | null) {
      editLive(editor, (live) => ({
        ...live,
        selection: [...ids],
        primarySelection: primary === undefined ? (ids[0] ?? null) : primary,
      }));
    },
  } as Command<[readonly string[], (string | null)?]>,

  /** Pointer gestures on the canvas (gestures.ts). */
  pressCanvas: { run: (editor, input: PointerInput) => pressCanvas(editor, input) } as Command<[PointerInput]>,
  pressTopic: { run: (editor, id: string, input: PointerInput) => pressTopic(editor, id, input) } as Command<[string, PointerInput]>,
  movePointer: {
    enabled: (s) => s.gesture.kind !== "none",
    run: (editor, input: PointerInput) => movePointer(editor, input),
  } as Command<[PointerInput]>,
  endGesture: { enabled: (s) => s.gesture.kind !== "none", run: (editor) => endGesture(editor) } as Command,
  doubleClickTopic: { run: (editor, id: string) => doubleClickTopic(editor, id) } as Command<[string]>,
  /** The context request on a topic at a window point: any gesture ends, then the popover opens there. */
  contextMenuTopic: {
    run(editor, id: string, x: number, y: number, windowWidth: number, windowHeight: number) {
      endGesture(editor);
      editor.run("openPopover", id, x, y, windowWidth, windowHeight);
    },
  } as Command<[string, number, number, number, number]>,

  /**
   * A programmatic drag of topics: the press records the document (the snapshot), each move writes positions
   * straight into the current document, and the release commits the whole drag as one undo step.
   * The snapshot is taken at the press, so a drag that ends where it began records nothing.
   */
  dragStart: {
    run(editor, ids: readonly string[]) {
      editor.store.update((s) => ({
        ...cancelGesture(s),
        gesture: { ...noGesture, kind: "drag", dragSnapshot: s.live.document, draggedIds: new Set(ids) },
      }));
    },
  } as Command<[readonly string[]]>,
  dragMove: {
    enabled: (s) => s.gesture.dragSnapshot !== null,
    run(editor, positions: Readonly<Record<string, NodePosition>>) {
      editLive(editor, (live) => ({ ...live, document: withPositions(live.document, positions) }));
    },
  } as Command<[Readonly<Record<string, NodePosition>>]>,
  dragEnd: {
    enabled: (s) => s.gesture.dragSnapshot !== null,
    run(editor) {
      editor.store.update((s) => ({
        ...s,
        live: commitFromSnapshot(s.live, s.gesture.dragSnapshot, s.live.document),
        gesture: noGesture,
      }));
    },
  } as Command,
  /** Ends a gesture without its effect: a drag puts back the document it began from. */
  cancelGesture: { run: (editor) => editor.store.update(cancelGesture) } as Command,

  ...viewCommands,
  zoomIn: { run: (editor) => setView(editor, zoomIn) } as Command,
  zoomOut: { run: (editor) => setView(editor, zoomOut) } as Command,
  setZoom: { run: (editor, zoom: number) => setView(editor, (v) => setZoom(v, zoom)) } as Command<[number]>,
  /** Pans by a pointer movement in window pixels. */
  pan: { run: (editor, dx: number, dy: number) => setView(editor, (v) => panBy(v, dx, dy)) } as Command<[number, number]>,
  /** A wheel turn over the canvas: pans, or zooms with Ctrl or Meta. True when the page must not see it. */
  wheel: {
    run(editor, wheel: WheelInput) {
      const { view, consumed } = applyWheel(editor.store.getState().view, wheel);
      setView(editor, () => view);
      return consumed;
    },
  } as Command<[WheelInput], boolean>,
  toggleFocus: {
    labels: { label: "focusMode" },
    run(editor) {
      editor.store.update((s) => {
        const result = toggleFocus(s.live.document, {
          primaryId: s.live.primarySelection,
          selectedIds: s.live.selection,
          focusId: s.focusId,
        });
        return {
          ...s,
          focusId: result.focusId,
          live: { ...s.live, primarySelection: result.primaryId, selection: result.selectedIds },
        };
      });
    },
  } as Command,
  clearFocus: {
    labels: { label: "focusClear" },
    enabled: (s) => s.focusId !== null,
    run: (editor) => editor.store.update((s) => (s.focusId === null ? s : { ...s, focusId: null })),
  } as Command,
  /** The canvas area took a new size (window resized, panels opened or closed). */
  setCanvasSize: {
    run(editor, width: number, height: number) {
      editor.store.update((s) =>
        s.canvasSize.width === width && s.canvasSize.height === height ? s : { ...s, canvasSize: { width, height } },
      );
    },
  } as Command<[number, number]>,
  /** Changes settings members; the record is persisted at once (a failed write keeps it in force). */
  updateSettings: {
    run(editor, patch: Partial<AppSettings>) {
      const merged = mergeSettings(editor.store.getState().settings, patch);
      const { settings } = persistSettings(editor.platform.storage, merged);
      editor.store.update((s) => ({ ...s, settings }));
    },
  } as Command<[Partial<AppSettings>]>,
  /** The pan shortcut itself does nothing: holding Space pans through the Space flag. */
  panMode: { shortcuts: ["panMode"], run: () => undefined } as Command,
  /** Space held or released: while held, pointer drags pan. */
  setSpaceHeld: {
    run: (editor, held: boolean) => editor.store.update((s) => (s.spaceHeld === held ? s : { ...s, spaceHeld: held })),
  } as Command<[boolean]>,
  ...styleCommands,
  ...shellCommands,
} satisfies Record<string, Command<never[], unknown>>;

export type CommandId = keyof typeof commands;
type RowOf<K extends CommandId> = (typeof commands)[K];
export type CommandArgs<K extends CommandId> = RowOf<K> extends Command<infer A, unknown> ? A : never;
export type CommandResult<K extends CommandId> = RowOf<K> extends Command<never[], infer R> ? R : never;

/** Whether a command may run in this state. */
export function commandEnabled(id: CommandId, state: EditorState): boolean {
  const row: Command<never[], unknown> = commands[id];
  return row.enabled ? row.enabled(state) : true;
}

/** Runs a command when it is enabled; a disabled one does nothing and answers undefined. */
export function runCommand<K extends CommandId>(editor: Editor, id: K, ...args: CommandArgs<K>): CommandResult<K> | undefined {
  if (!commandEnabled(id, editor.store.getState())) return undefined;
  const row = commands[id] as unknown as Command<CommandArgs<K>, CommandResult<K>>;
  return row.run(editor, ...args);
}

/** The command the shortcut table's action runs, if any. */
export function commandForShortcut(actionId: string): CommandId | undefined {
  for (const id of Object.keys(commands) as CommandId[]) {
    const row: Command<never[], unknown> = commands[id];
    if (row.shortcuts?.includes(actionId as ShortcutActionId)) return id;
  }
  return undefined;
}

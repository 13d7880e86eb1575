// Command rows of the smaller pieces around the canvas: the outline sidebar, find and replace, the
// rename dialog and the topic popover.
import type { MapDocument, MapNode } from "../core/model";
import { replacing, relayout, withNodes } from "../core/operations";
import { popoverPlace } from "../geometry/dropTarget";
import { editLive, onEditor, type Command } from "./commandKit";
import type { Editor } from "./editor";
import * as editOps from "./editOps";
import { commitDocument } from "./history";
import { startCapture, stopCapture } from "./capture";
import { replaceEvery, replaceFirst } from "./search";
import { defaultSettings, persistSettings } from "./settings";
import type { ShortcutActionId } from "./shortcuts";
import type { EditorState } from "./store";

/** Selects the current hit alone; nothing without hits. */
function selectHit(editor: Editor, index: number): void {
  const hits = editor.store.searchHits();
  if (hits.length === 0) return;
  const current = ((index % hits.length) + hits.length) % hits.length;
  editor.store.update((s) => ({
    ...s,
    search: { ...s.search, current },
    live: { ...s.live, selection: [hits[current]], primarySelection: hits[current] },
  }));
}

/** Runs the search again with the query as it stands: the first hit becomes the only selection. */
function runSearch(editor: Editor): void {
  editor.store.update((s) => ({ ...s, search: { ...s.search, current: 0 } }));
  selectHit(editor, 0);
}

const canReplace = (s: EditorState) => s.search.replacement !== "" && s.search.query !== "";

export const shellCommands = {
  toggleSidebar: {
    labels: { label: "sidebar" },
    run: (editor) => editor.store.update((s) => ({ ...s, sidebarOpen: !s.sidebarOpen })),
  } as Command,
  /** A click on a row of the outline: the topic alone, or toggled with Shift; no commit. */
  selectFromOutline: {
    run(editor, id: string, shift: boolean) {
      editLive(editor, (live) => {
        if (!shift) return { ...live, selection: [id], primarySelection: id };
        const selection = live.selection.includes(id) ? live.selection.filter((x) => x !== id) : [...live.selection, id];
        return { ...live, selection, primarySelection: id };
      });
    },
  } as Command<[string, boolean]>,

  openFind: {
    labels: { label: "findReplace" },
    shortcuts: ["search"],
    enabled: onEditor,
    run: (editor) => editor.store.update((s) => ({ ...s, dialog: "find", popover: null })),
  } as Command,
  /**
   * Closes whichever modal dialog is open (a click on its backdrop, its cancel button). A shortcut
   * capture ends with the settings dialog, so it never binds a key pressed later on the map.
   */
  closeDialog: {
    enabled: (s) => s.dialog !== null,
    run(editor) {
      stopCapture(editor);
      editor.store.update((s) => ({ ...s, dialog: null }));
    },
  } as Command,

  openSettings: {
    labels: { label: "settings" },
    run: (editor) => editor.store.update((s) => ({ ...s, dialog: "settings", popover: null })),
  } as Command,
  /** Every setting back to its default, the language, dark mode and the shortcut table included. */
  resetSettings: {
    labels: { label: "reset" },
    run(editor) {
      const { settings } = persistSettings(editor.platform.storage, defaultSettings());
      editor.store.update((s) => ({ ...s, settings }));
    },
  } as Command,
  /** The settings dialog's change button: the next key combination becomes the action's binding. */
  captureShortcut: {
    labels: { label: "shortcutChange" },
    run: (editor, action: ShortcutActionId) => startCapture(editor, action),
  } as Command<[ShortcutActionId]>,
  /**
   * The settings dialog's map section: the members are committed as they are, one undo step per
   * change; a new spacing takes effect at the map's next layout. Nothing happens without a map.
   */
  setMapMembers: {
    enabled: onEditor,
    run(editor, patch: Partial<Pick<MapDocument, "edgeStyle" | "lineWidth" | "nodeSpacingH" | "nodeSpacingV">>) {
      editLive(editor, (live) => commitDocument(live, { ...live.document, ...patch }));
    },
  } as Command<[Partial<Pick<MapDocument, "edgeStyle" | "lineWidth" | "nodeSpacingH" | "nodeSpacingV">>]>,
  setSearchQuery: {
    run(editor, query: string) {
      editor.store.update((s) => ({ ...s, search: { ...s.search, query } }));
      runSearch(editor);
    },
  } as Command<[string]>,
  setReplacement: {
    run: (editor, replacement: string) => editor.store.update((s) => ({ ...s, search: { ...s.search, replacement } })),
  } as Command<[string]>,
  searchNext: { labels: { label: "next" }, run: (editor) => selectHit(editor, editor.store.getState().search.current + 1) } as Command,
  searchPrev: { labels: { label: "prev" }, run: (editor) => selectHit(editor, editor.store.getState().search.current - 1) } as Command,
  /** Replaces the first match in the current hit's title (one commit), then searches again. */
  replaceOne: {
    labels: { label: "replace" },
    enabled: canReplace,
    run(editor) {
      const hits = editor.store.searchHits();
      const { query, replacement, current } = editor.store.getState().search;
      const id = hits[Math.min(current, hits.length - 1)];
      if (id === undefined) return;
      editLive(editor, (live) => {
        const text = replaceFirst(live.document.nodes[id].text, query, replacement);
        return editOps.updateNode(live, id, { text }, editor.deps());
      });
      runSearch(editor);
    },
  } as Command,
  /**
   * Replaces every match in every hit's title as one commit, then searches again. The map is laid
   * out again, since the titles change size.
   */
  replaceAll: {
    labels: { label: "replaceAll" },
    enabled: canReplace,
    run(editor) {
      const hits = editor.store.searchHits();
      const { query, replacement } = editor.store.getState().search;
      if (hits.length === 0) return;
      editLive(editor, (live) => {
        const doc = live.document;
        const changed: MapNode[] = [];
        for (const id of hits) {
          const node = doc.nodes[id];
          const text = replaceEvery(node.text, query, replacement);
          if (text !== node.text) changed.push({ ...node, text });
        }
        if (changed.length === 0) return live;
        const deps = editor.deps();
        const next = relayout(withNodes(doc, changed), deps);
        return editOps.applyEdit(live, { document: next, derivation: replacing(doc, changed.map((n) => n.id)) });
      });
      runSearch(editor);
    },
  } as Command,

  openRename: {
    labels: { label: "rename" },
    enabled: onEditor,
    run: (editor) => editor.store.update((s) => ({ ...s, dialog: "rename", popover: null })),
  } as Command,
  /** Applies a new map name: trimmed, and only when it is not empty and differs. Closes the dialog. */
  renameMap: {
    run(editor, name: string) {
      const trimmed = name.trim();
      if (trimmed !== "" && trimmed !== editor.store.getState().live.document.fileName) {
        editLive(editor, (live) => editOps.updateFile(live, { fileName: trimmed }, editor.deps()));
      }
      editor.store.update((s) => ({ ...s, dialog: null }));
    },
  } as Command<[string]>,

  /** The context request on a topic: it becomes the only selection and the popover opens by the pointer. */
  openPopover: {
    run(editor, id: string, x: number, y: number, windowWidth: number, windowHeight: number) {
      const place = popoverPlace(x, y, windowWidth, windowHeight);
      editor.store.update((s) => ({
        ...s,
        live: { ...s.live, selection: [id], primarySelection: id },
        popover: { ...place, id },
      }));
    },
  } as Command<[string, number, number, number, number]>,
  closePopover: {
    enabled: (s) => s.popover !== null,
    run: (editor) => editor.store.update((s) => ({ ...s, popover: null })),
  } as Command,
  /** A popover button: the popover's topic alone, then the operation, then the popover closes. */
  popoverAction: {
    run(editor, action: "addChild" | "addSibling" | "deleteNode") {
      const popover = editor.store.getState().popover;
      if (!popover) return;
      editor.run("select", [popover.id]);
      editor.run(action);
      editor.run("closePopover");
    },
  } as Command<["addChild" | "addSibling" | "deleteNode"]>,
} satisfies Record<string, Command<never[], unknown>>;

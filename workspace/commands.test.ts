import { describe, expect, it } from "vitest";
import { createDocument, type MapDocument } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { commandEnabled, commandForShortcut, commands, type CommandId } from "./commands";
import { createEditor } from "./editor";
import { fields } from "./fields";
import { standInPlatform, type ChosenFile } from "./platform";
import { shortcutActionIds } from "./shortcuts";
import { activateTab, showPlaceholderEditor } from "./tabs";
import { counterIds, deepFreeze } from "./testDriver";

/** An editor on the placeholder map (root with children n_1, n_2), shown and settled. */
function setup() {
  const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en" }) } });
  const editor = createEditor(platform, { newId: counterIds() });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  platform.flushFrames();
  editor.store.subscribe(() => deepFreeze(editor.store.getState().live.document));
  editor.run("addChild");
  editor.run("select", ["root"]);
  editor.run("addChild");
  editor.run("select", ["n_1"]);
  return { editor, platform, live: () => editor.store.getState().live, text: () => writeNativeDocument(editor.store.getState().live.document) };
}

/** Two tabs "a" (active, the map of `setup`) and "b" (parked, a new map). */
function twoTabs() {
  const s = setup();
  const other = createDocument();
  s.editor.store.update((state) => ({
    ...state,
    workspace: {
      ...state.workspace,
      tabs: [{ id: "a", title: "A" }, { id: "b", title: "B" }],
      activeTabId: "a",
      tabStates: { b: { file: other, filePath: null, isSaved: true, undoStack: [], redoStack: [] } },
    },
  }));
  return s;
}

const picture = (name: string): ChosenFile => ({
  name,
  type: "image/png",
  size: 10,
  text: async () => "",
  dataUrl: async () => `data:image/png;base64,${name}`,
});

describe("the command table", () => {
  it("runs nothing while a command is disabled", () => {
    const { editor, text } = setup();
    const before = text();
    expect(commandEnabled("dragEnd", editor.store.getState())).toBe(false);
    editor.run("dragEnd");
    editor.run("dragMove", { n_1: { dx: 999, dy: 999 } });
    editor.run("select", []);
    editor.run("deleteNode");
    expect(text()).toBe(before);
    editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, screen: "home" } }));
    editor.run("undo");
    expect(text()).toBe(before);
  });

  it("names a command for every shortcut action whose command exists, and each action once", () => {
    const named = shortcutActionIds.filter((id) => commandForShortcut(id) !== undefined);
    expect(named).toEqual(expect.arrayContaining(["undo", "redo", "copy", "cut", "paste", "addChild", "addSibling", "deleteNode", "deleteNodeBackspace", "editNodeSpace", "editNodeF2", "panMode"]));
    const rows = Object.values(commands).flatMap((row) => ("shortcuts" in row ? [...(row.shortcuts ?? [])] : []));
    expect(new Set(rows).size).toBe(rows.length);
  });
});

describe("replacing the document settles what is in progress first", () => {
  it("undo during a drag cancels the drag and undoes the last commit: no topic left half-dragged", () => {
    const { editor, live, text } = setup();
    editor.run("undo");
    const beforeSecondChild = text();
    editor.run("redo");
    editor.run("dragStart", ["n_1"]);
    editor.run("dragMove", { n_1: { dx: 500, dy: 50 } });
    editor.run("undo");
    expect(text()).toBe(beforeSecondChild);
    expect(editor.store.getState().gesture.draggedIds).toBeNull();
    expect(live().redoStack).toHaveLength(1);
  });

  it("stores text typed into the capture box before the undo that replaces it, so the undo takes back the typing", () => {
    const { editor, live, text } = setup();
    const before = text();
    const undoDepth = live().undoStack.length;
    editor.run("typeInCapture", "Budget  ", false);
    editor.run("undo");
    expect(text()).toBe(before);
    expect(live().undoStack).toHaveLength(undoDepth);
    expect(live().redoStack).toHaveLength(1);
    editor.run("redo");
    expect(live().document.nodes.n_1.text).toBe("Budget");
    expect(editor.store.getState().typing.capture).toBe("");
  });

  it("closes the edit box by storing its text, as a blur would, before a tab switch", () => {
    const { editor } = twoTabs();
    editor.run("beginEditing", "n_1");
    editor.run("typeInEditBox", "Plan\n");
    activateTab(editor, "b");
    const parked = editor.store.getState().workspace.tabStates.a;
    expect(parked.file.nodes.n_1.text).toBe("Plan");
    expect(editor.store.getState().live.editingNodeId).toBeNull();
    expect(editor.store.getState().typing.edit).toBeNull();
  });
});

describe("asynchronous commands answer the tab that asked", () => {
  it("attaches a picture to the topic and tab chosen at the start, after a tab switch and later edits", async () => {
    const { editor, platform } = twoTabs();
    platform.chosenFiles.push(picture("one"));
    const pending = editor.run("addImage");
    activateTab(editor, "b");
    editor.run("addChild");
    await pending;
    const b = editor.store.getState().live;
    expect(Object.values(b.document.nodes).some((n) => n.imageData)).toBe(false);
    expect(b.undoStack).toHaveLength(1);
    const a = editor.store.getState().workspace.tabStates.a;
    expect(a.file.nodes.n_1.imageData).toBe("data:image/png;base64,one");
    expect(a.isSaved).toBe(false);
    activateTab(editor, "a");
    editor.run("undo");
    expect(editor.store.getState().live.document.nodes.n_1.imageData).toBeUndefined();
  });

  it("keeps one chooser per tab in flight", async () => {
    const { editor, platform, live } = setup();
    let asked = 0;
    platform.chooseFile = async () => (asked++, picture("x"));
    const first = editor.run("addImage");
    const second = editor.run("addImage");
    expect(second).toBe(first);
    await first;
    expect(asked).toBe(1);
    expect(live().undoStack.at(-1)).toBeDefined();
  });

  it("drops the answer for a tab that was closed meanwhile", async () => {
    const { editor, platform } = twoTabs();
    platform.chosenFiles.push(picture("late"));
    const pending = editor.run("addImage");
    activateTab(editor, "b");
    editor.store.update((s) => {
      const { a: _closed, ...rest } = s.workspace.tabStates;
      return { ...s, workspace: { ...s.workspace, tabs: s.workspace.tabs.filter((t) => t.id !== "a"), tabStates: rest } };
    });
    const before: MapDocument = editor.store.getState().live.document;
    await pending;
    expect(editor.store.getState().live.document).toBe(before);
  });
});

describe("the field table", () => {
  it.each<{ name: string; field: keyof typeof fields; value: unknown; read: (d: MapDocument) => unknown }>([
    { name: "a topic field", field: "borderWidth", value: 4, read: (d) => d.nodes.n_1.borderWidth },
    { name: "a map field", field: "lineWidth", value: 5, read: (d) => d.lineWidth },
    { name: "the layout", field: "layout", value: 2, read: (d) => d.layout },
  ])("writes $name as one undo step", ({ field, value, read }) => {
    const { editor, live } = setup();
    const depth = live().undoStack.length;
    const before = read(live().document);
    fields[field].write(editor, value);
    expect(read(live().document)).toBe(value);
    expect(fields[field].read(editor.store.getState())).toBe(value);
    expect(live().undoStack).toHaveLength(depth + 1);
    editor.run("undo");
    expect(read(live().document)).toBe(before);
  });

  it("writes a settings field through to storage", async () => {
    const { editor, platform } = setup();
    fields.darkMode.write(editor, true);
    expect(editor.store.getState().settings.darkMode).toBe(true);
    await platform.storage.whenIdle();
    expect(JSON.parse(platform.storage.snapshot().nodeloom_settings).darkMode).toBe(true);
  });

  it("reads nothing for a topic field with no topic selected", () => {
    const { editor } = setup();
    editor.run("select", []);
    expect(fields.borderWidth.read(editor.store.getState())).toBeUndefined();
    fields.borderWidth.write(editor, 9);
    expect(Object.values(editor.store.getState().live.document.nodes).some((n) => n.borderWidth === 9)).toBe(false);
  });
});

// Keeps the id type honest: a typo in a test's command id fails the type check.
const _ids: CommandId[] = ["undo", "addImage", "dragStart"];
void _ids;

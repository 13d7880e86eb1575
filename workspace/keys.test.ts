import { describe, expect, it } from "vitest";
import { createEditor } from "./editor";
import { keyDown, keyMatches, keyUp, startCapture, type KeyInput } from "./keys";
import { standInPlatform } from "./platform";
import { showPlaceholderEditor } from "./tabs";
import { counterIds } from "./testDriver";

function setup(settings: Record<string, unknown> = {}) {
  const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en", ...settings }) } });
  const editor = createEditor(platform, { newId: counterIds() });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  platform.flushFrames();
  const state = () => editor.store.getState();
  const press = (key: string, code: string, mods: Partial<KeyInput> = {}, apple = false) =>
    keyDown(editor, { key, code, ctrl: false, meta: false, alt: false, shift: false, composing: false, target: "other", captureText: "", ...mods }, apple);
  return { editor, state, press, count: () => Object.keys(state().live.document.nodes).length };
}

describe("matching keys by what the layout produces", () => {
  it.each([
    { layout: "US", key: "z", code: "KeyZ", keyId: "KeyZ", expected: true },
    { layout: "German: the key printed Y sits where Z is", key: "y", code: "KeyZ", keyId: "KeyZ", expected: false },
    { layout: "German: the key printed Z sits where Y is", key: "z", code: "KeyY", keyId: "KeyZ", expected: true },
    { layout: "French: W sits where Z is", key: "w", code: "KeyZ", keyId: "KeyZ", expected: false },
    { layout: "Russian: no Latin letter, the physical key counts", key: "я", code: "KeyZ", keyId: "KeyZ", expected: true },
    { layout: "Greek", key: "ζ", code: "KeyZ", keyId: "KeyZ", expected: true },
    { layout: "Shift gives the capital", key: "Z", code: "KeyZ", keyId: "KeyZ", expected: true },
    { layout: "named keys use the physical code", key: "Tab", code: "Tab", keyId: "Tab", expected: true },
    { layout: "French digits need Shift; the code counts", key: "&", code: "Digit1", keyId: "Digit1", expected: true },
  ])("$layout", ({ key, code, keyId, expected }) => {
    expect(keyMatches(keyId, { key, code })).toBe(expected);
  });

  it.each([
    { name: "German Ctrl+Y redoes, never undoes", key: "y", code: "KeyZ", expectUndo: false, expectRedo: true },
    { name: "French Ctrl+W does not undo", key: "w", code: "KeyZ", expectUndo: false, expectRedo: false },
    { name: "Russian Ctrl+я undoes", key: "я", code: "KeyZ", expectUndo: true, expectRedo: false },
  ])("$name", ({ key, code, expectUndo, expectRedo }) => {
    const t = setup();
    t.press("Tab", "Tab");
    t.editor.run("undo");
    const afterUndo = t.count();
    t.editor.run("redo");
    const afterRedo = t.count();
    t.editor.run("undo");
    t.press(key, code, { ctrl: true });
    const now = t.count();
    if (expectRedo) expect(now).toBe(afterRedo);
    else expect(now).toBe(afterUndo);
    if (expectUndo) {
      t.editor.run("redo");
      t.press(key, code, { ctrl: true });
      expect(t.count()).toBe(afterUndo);
    }
  });
});

describe("the key-down steps", () => {
  it("single keys add, delete and edit; with single keys off they pass and F2 still edits", () => {
    const t = setup();
    expect(t.press("Tab", "Tab")).toEqual({ preventDefault: true, stop: false });
    expect(t.count()).toBe(2);
    t.press("Enter", "Enter");
    expect(t.count()).toBe(3);
    t.press("Delete", "Delete");
    expect(t.count()).toBe(2);
    const off = setup({ singleKeyShortcutsEnabled: false });
    expect(off.press("Tab", "Tab")).toEqual({ preventDefault: false, stop: false });
    expect(off.count()).toBe(1);
    off.press("F2", "F2");
    expect(off.state().live.editingNodeId).toBe("root");
  });

  it("leaves typing alone: text in the capture box, a composition, another field, the edit box", () => {
    const t = setup();
    expect(t.press("Enter", "Enter", { target: "capture", captureText: "Bud" })).toEqual({ preventDefault: false, stop: false });
    expect(t.press("Enter", "Enter", { target: "capture", composing: true })).toEqual({ preventDefault: false, stop: false });
    expect(t.press("Tab", "Tab", { target: "field" })).toEqual({ preventDefault: false, stop: false });
    expect(t.count()).toBe(1);
    // Undo and redo act on the map even from another field.
    t.press("Tab", "Tab");
    expect(t.press("z", "KeyZ", { ctrl: true, target: "field" })).toEqual({ preventDefault: true, stop: true });
    expect(t.count()).toBe(1);
    t.editor.run("beginEditing", "root");
    t.press("z", "KeyZ", { ctrl: true });
    expect(t.state().live.redoStack).toHaveLength(1);
  });

  it("does nothing with map keys while a dialog is open", () => {
    const t = setup();
    t.editor.store.update((s) => ({ ...s, dialog: "settings" }));
    t.press("Tab", "Tab");
    t.press("z", "KeyZ", { ctrl: true });
    expect(t.count()).toBe(1);
  });

  it("sets the Space flag while Space is held and clears it on release", () => {
    const t = setup();
    t.press(" ", "Space");
    expect(t.state().spaceHeld).toBe(true);
    keyUp(t.editor, { code: "Space" });
    expect(t.state().spaceHeld).toBe(false);
  });

  it("on Linux the command key is Ctrl: Ctrl+C copies, Meta+C does nothing", () => {
    const t = setup();
    expect(t.press("c", "KeyC", { meta: true })).toEqual({ preventDefault: false, stop: false });
    t.press("v", "KeyV", { ctrl: true });
    expect(t.count()).toBe(1);
    t.press("c", "KeyC", { ctrl: true });
    t.press("v", "KeyV", { ctrl: true });
    expect(t.count()).toBe(2);
  });
});

describe("shortcut capture", () => {
  it("binds Ctrl+Shift+O: the modifiers pressed first are not bound on their own", () => {
    const t = setup();
    startCapture(t.editor, "open");
    t.press("Control", "ControlLeft", { ctrl: true });
    t.press("Shift", "ShiftLeft", { ctrl: true, shift: true });
    t.press("O", "KeyO", { ctrl: true, shift: true });
    expect(t.state().settings.shortcuts.open).toEqual({ keyId: "KeyO", meta: false, ctrl: true, alt: false, shift: true });
    expect(t.state().shortcutCapture.action).toBeNull();
    keyUp(t.editor, { code: "ShiftLeft" });
    expect(t.state().settings.shortcuts.open.keyId).toBe("KeyO");
  });

  it("binds a lone modifier once it is released without another key", () => {
    const t = setup();
    startCapture(t.editor, "search");
    t.press("Shift", "ShiftRight", { shift: true });
    keyUp(t.editor, { code: "ShiftRight" });
    expect(t.state().settings.shortcuts.search).toEqual({ keyId: "ShiftRight", meta: false, ctrl: false, alt: false, shift: true });
  });

  it("refuses a combination another action has and keeps waiting", () => {
    const t = setup();
    startCapture(t.editor, "open");
    t.press("Tab", "Tab");
    expect(t.state().shortcutCapture).toMatchObject({ action: "open", hint: "shortcutConflict" });
    expect(t.count()).toBe(1);
  });
});

describe("zoom to fit", () => {
  it("Ctrl+Shift+H (Cmd on Apple) fits the map; a user binding on the same keys wins", () => {
    const t = setup();
    for (let i = 0; i < 6; i++) t.press("Tab", "Tab");
    t.editor.run("setZoom", 0.4);
    expect(t.press("H", "KeyH", { ctrl: true, shift: true })).toEqual({ preventDefault: true, stop: false });
    const fitted = t.state().view;
    expect(fitted.zoom).toBeGreaterThan(0.4);
    // Every topic shows inside the stand-in's 1000 × 600 area, clear of the 40-pixel margin.
    for (const { position } of Object.values(t.state().live.document.nodes)) {
      const [x, y] = [(position.dx + fitted.offset.x) * fitted.zoom, (position.dy + fitted.offset.y) * fitted.zoom];
      expect(x > 40 && x < 960 && y > 40 && y < 560).toBe(true);
    }
    t.editor.run("setZoom", 0.4);
    t.press("H", "KeyH", { meta: true, shift: true }, true);
    expect(t.state().view).toEqual(fitted);
    // Ctrl+H without Shift, and the key in H's place on a layout that prints another letter, do nothing.
    t.editor.run("setZoom", 0.4);
    t.press("h", "KeyH", { ctrl: true });
    t.press("J", "KeyH", { ctrl: true, shift: true });
    expect(t.state().view.zoom).toBe(0.4);

    const bound = setup({ shortcuts: { addChild: { keyId: "KeyH", ctrl: true, shift: true } } });
    bound.press("H", "KeyH", { ctrl: true, shift: true });
    expect(bound.count()).toBe(2);
  });
});

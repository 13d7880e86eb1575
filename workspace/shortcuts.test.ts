import { describe, expect, it } from "vitest";
import fc from "fast-check";
import {
  bindingText,
  defaultShortcuts,
  lockedShortcutActions,
  normalizeShortcuts,
  shortcutActionIds,
  shortcutSignature,
  type ShortcutBinding,
} from "./shortcuts";

describe("shortcutSignature", () => {
  it.each([
    { name: "saveAs default", input: defaultShortcuts.saveAs, expected: "KeyS:1:0:0:1" },
    { name: "single key", input: { keyId: "F2" }, expected: "F2:0:0:0:0" },
    { name: "all flags", input: { keyId: "KeyA", meta: true, ctrl: true, alt: true, shift: true }, expected: "KeyA:1:1:1:1" },
    { name: "empty keyId", input: { keyId: "", meta: true }, expected: "" },
    { name: "no binding", input: undefined, expected: "" },
  ])("$name", ({ input, expected }) => {
    expect(shortcutSignature(input as ShortcutBinding | undefined)).toBe(expected);
  });
});

describe("normalizeShortcuts", () => {
  const full = (keyId: string, flags: Partial<ShortcutBinding> = {}) => ({
    keyId,
    meta: false,
    ctrl: false,
    alt: false,
    shift: false,
    ...flags,
  });

  it.each([
    { name: "a locked action gets its default back", stored: { save: { keyId: "KeyP", meta: true } }, action: "save", expected: { keyId: "KeyS", meta: true } },
    { name: "another action taking a locked combination reverts", stored: { open: { keyId: "KeyS", meta: true } }, action: "open", expected: { keyId: "KeyO", meta: true } },
    { name: "taking redo's combination reverts too", stored: { search: { keyId: "KeyZ", meta: true, shift: true } }, action: "search", expected: { keyId: "KeyF", meta: true } },
    { name: "a combination differing by one flag stays", stored: { open: { keyId: "KeyS", meta: true, alt: true } }, action: "open", expected: full("KeyS", { meta: true, alt: true }) },
    { name: "literal Ctrl differs from the command modifier", stored: { open: { keyId: "KeyS", ctrl: true } }, action: "open", expected: full("KeyS", { ctrl: true }) },
    { name: "an empty keyId is dropped", stored: { search: { keyId: "", meta: true } }, action: "search", expected: { keyId: "KeyF", meta: true } },
    { name: "a keyId that is not text is dropped", stored: { search: { keyId: 7 } }, action: "search", expected: { keyId: "KeyF", meta: true } },
    { name: "a binding that is not an object is dropped", stored: { copy: "KeyC" }, action: "copy", expected: { keyId: "KeyC", meta: true } },
    { name: "a flagless binding is a single key", stored: { copy: { keyId: "KeyC" } }, action: "copy", expected: full("KeyC") },
    { name: "flags are converted to booleans", stored: { cut: { keyId: "KeyX", meta: 1, shift: null } }, action: "cut", expected: full("KeyX", { meta: true }) },
    { name: "an untouched action is spelled out in full", stored: {}, action: "addChild", expected: full("Tab") },
  ])("$name", ({ stored, action, expected }) => {
    const table = normalizeShortcuts({ ...defaultShortcuts, ...stored }) as Record<string, unknown>;
    expect(JSON.stringify(table[action])).toBe(JSON.stringify(expected));
  });

  it("drops unknown action ids and keeps table order", () => {
    const table = normalizeShortcuts({ fly: { keyId: "KeyQ" }, editNodeF2: { keyId: "F3" }, save: defaultShortcuts.save });
    expect(Object.keys(table)).toEqual([...shortcutActionIds]);
    expect(table.editNodeF2).toEqual(full("F3"));
  });

  it.each([null, 5, "text", [1, 2]])("treats %j as an empty table", (stored) => {
    expect(JSON.stringify(normalizeShortcuts(stored))).toBe(JSON.stringify(normalizeShortcuts({})));
  });

  it("keeps the default Space duplicate", () => {
    const table = normalizeShortcuts(defaultShortcuts);
    expect(shortcutSignature(table.panMode)).toBe("Space:0:0:0:0");
    expect(shortcutSignature(table.editNodeSpace)).toBe("Space:0:0:0:0");
  });

  it("holds its guarantees for any stored table", () => {
    const keyIds = fc.constantFrom("", "KeyS", "KeyZ", "KeyO", "Tab", "Space", "F2");
    const binding = fc.record(
      { keyId: fc.oneof(keyIds, fc.integer()), meta: fc.boolean(), ctrl: fc.boolean(), alt: fc.boolean(), shift: fc.boolean() },
      { requiredKeys: [] },
    );
    const ids = fc.constantFrom(...shortcutActionIds, "unknown", "__proto__");
    fc.assert(
      fc.property(fc.dictionary(ids, fc.oneof(binding, fc.constant(null))), (stored) => {
        const table = normalizeShortcuts(stored);
        expect(Object.keys(table)).toEqual([...shortcutActionIds]);
        const reserved = new Set(lockedShortcutActions.map((id) => shortcutSignature(defaultShortcuts[id])));
        for (const id of shortcutActionIds) {
          expect(table[id].keyId).not.toBe("");
          if (lockedShortcutActions.includes(id)) expect(table[id]).toEqual(defaultShortcuts[id]);
          else expect(reserved.has(shortcutSignature(table[id]))).toBe(false);
        }
        // The stored form settles after at most one more pass.
        const settled = normalizeShortcuts(normalizeShortcuts(table));
        expect(JSON.stringify(normalizeShortcuts(settled))).toBe(JSON.stringify(settled));
      }),
    );
  });
});

describe("bindingText", () => {
  it.each([
    { action: "save", expected: "Cmd/Ctrl + S" },
    { action: "saveAs", expected: "Cmd/Ctrl + Shift + S" },
    { action: "nextTab", expected: "Ctrl + Tab" },
    { action: "addChild", expected: "Tab" },
    { action: "panMode", expected: "Space" },
    { action: "editNodeF2", expected: "F2" },
  ] as const)("$action reads $expected", ({ action, expected }) => {
    expect(bindingText(defaultShortcuts[action])).toBe(expected);
  });

  it.each([
    { binding: { keyId: "Digit1" }, expected: "Digit1" },
    { binding: { keyId: "KeyO", ctrl: true, shift: true }, expected: "Ctrl + Shift + O" },
    { binding: { keyId: "KeyK", meta: true, ctrl: true }, expected: "Meta + Ctrl + K" },
    { binding: { keyId: "" }, expected: "-" },
  ])("$expected", ({ binding, expected }) => {
    expect(bindingText(binding)).toBe(expected);
  });
});

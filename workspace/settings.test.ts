import { describe, expect, it } from "vitest";
import { defaultSettings, effectiveLocale, loadSettings, mergeSettings, persistSettings, type AppSettings } from "./settings";
import { defaultShortcuts } from "./shortcuts";
import { createMemoryStorage } from "./storage";

const key = "nodeloom_settings";

const single = (keyId: string) => `{"keyId":"${keyId}","meta":false,"ctrl":false,"alt":false,"shift":false}`;
const command = (keyId: string) => `{"keyId":"${keyId}","meta":true,"ctrl":false,"alt":false,"shift":false}`;

// The record a first start writes: members in their order, locked bindings in their short form,
// every other binding with all five members.
const firstStartText =
  '{"locale":"ja","autoSaveEnabled":true,"autoSaveIntervalSeconds":30,"restoreLastSession":true,' +
  '"backupEnabled":true,"backupIntervalSeconds":60,"backupMaxSnapshots":20,"singleKeyShortcutsEnabled":true,' +
  '"tabBarPosition":"top","showTabBar":true,"showGrid":false,"performanceMode":false,"reduceMotion":false,' +
  '"defaultLayout":0,"defaultEdgeStyle":0,"defaultRootColor":4278221567,"exportImageScale":2,"exportJpegQuality":0.92,' +
  '"shortcuts":{' +
  '"save":{"keyId":"KeyS","meta":true},"saveAs":{"keyId":"KeyS","meta":true,"shift":true},' +
  `"open":${command("KeyO")},"new":${command("KeyN")},"newTab":${command("KeyT")},"closeTab":${command("KeyW")},` +
  '"nextTab":{"keyId":"Tab","meta":false,"ctrl":true,"alt":false,"shift":false},' +
  '"prevTab":{"keyId":"Tab","meta":false,"ctrl":true,"alt":false,"shift":true},' +
  '"undo":{"keyId":"KeyZ","meta":true},"redo":{"keyId":"KeyZ","meta":true,"shift":true},' +
  `"search":${command("KeyF")},"copy":${command("KeyC")},"cut":${command("KeyX")},"paste":${command("KeyV")},` +
  `"addChild":${single("Tab")},"addSibling":${single("Enter")},"deleteNode":${single("Delete")},` +
  `"deleteNodeBackspace":${single("Backspace")},"panMode":${single("Space")},"editNodeSpace":${single("Space")},` +
  `"editNodeF2":${single("F2")}},"darkMode":false}`;

/** Start as the editor does: load, then run the persistence step once. */
function start(storage: ReturnType<typeof createMemoryStorage>): AppSettings {
  return persistSettings(storage, loadSettings(storage)).settings;
}

describe("loading and persisting settings", () => {
  it("on a first start replaces the default table by its normalised form and writes the whole record", async () => {
    const storage = createMemoryStorage();
    const loaded = loadSettings(storage);
    expect(loaded.shortcuts).toEqual(defaultShortcuts);
    const { settings, written } = persistSettings(storage, loaded);
    expect(await written).toBe(true);
    expect(storage.snapshot()[key]).toBe(firstStartText);
    expect(JSON.stringify(settings)).toBe(firstStartText);

    // From then on the stored form is stable.
    const again = persistSettings(storage, loadSettings(storage));
    expect(await again.written).toBe(true);
    expect(storage.snapshot()[key]).toBe(firstStartText);
  });

  it('loads {"locale":"en"} as the defaults in English with the full table', () => {
    const settings = loadSettings(createMemoryStorage({ [key]: '{"locale":"en"}' }));
    expect(JSON.stringify(settings)).toBe(firstStartText.replace('"locale":"ja"', '"locale":"en"'));
  });

  it("carries members it does not know through a load and a write, and uses stored values as stored", async () => {
    const storage = createMemoryStorage({ [key]: '{"zoomMemory":{"a":[1,2]},"darkMode":true,"backupIntervalSeconds":5,"showTabBar":"no"}' });
    const settings = start(storage);
    expect(settings).toMatchObject({ darkMode: true, backupIntervalSeconds: 5, showTabBar: "no" });
    await storage.whenIdle();
    const stored = JSON.parse(storage.snapshot()[key]);
    expect(Object.keys(stored).slice(-2)).toEqual(["darkMode", "zoomMemory"]);
    expect(stored.zoomMemory).toEqual({ a: [1, 2] });
  });

  it("lays stored bindings over the default table and normalises them", () => {
    const storage = createMemoryStorage({
      [key]: JSON.stringify({
        shortcuts: {
          save: { keyId: "KeyP", meta: true },
          open: { keyId: "KeyS", meta: true },
          search: { keyId: "" },
          teleport: { keyId: "KeyQ" },
          copy: { keyId: "KeyC" },
          paste: { keyId: "KeyS", meta: true, alt: true },
        },
      }),
    });
    const { shortcuts } = loadSettings(storage);
    expect(shortcuts.save).toEqual({ keyId: "KeyS", meta: true });
    expect(shortcuts.open).toEqual({ keyId: "KeyO", meta: true });
    expect(shortcuts.search).toEqual({ keyId: "KeyF", meta: true });
    expect(shortcuts.copy).toEqual({ keyId: "KeyC", meta: false, ctrl: false, alt: false, shift: false });
    expect(shortcuts.paste).toEqual({ keyId: "KeyS", meta: true, ctrl: false, alt: true, shift: false });
    expect(Object.keys(shortcuts)).not.toContain("teleport");
  });

  it.each([
    { name: "text that is not JSON", stored: "{locale:" },
    { name: "null", stored: "null" },
    { name: "a number", stored: "5" },
    { name: "a list", stored: '["en"]' },
    { name: "a string", stored: '"en"' },
  ])("reads $name as the defaults and overwrites it with a complete record", async ({ stored }) => {
    const storage = createMemoryStorage({ [key]: stored });
    const loaded = loadSettings(storage);
    expect(loaded).toEqual(defaultSettings());
    const { settings } = persistSettings(storage, loaded);
    await persistSettings(storage, mergeSettings(settings, { locale: "fr" })).written;
    expect(storage.snapshot()[key]).toBe(firstStartText.replace('"locale":"ja"', '"locale":"fr"'));
  });

  it("keeps the changed record in memory when its write fails", async () => {
    const storage = createMemoryStorage({ [key]: '{"locale":"en"}' });
    const settings = start(storage);
    await storage.whenIdle();
    const before = storage.snapshot()[key];
    storage.failWrites = true;
    const change = persistSettings(storage, mergeSettings(settings, { darkMode: true }));
    expect(await change.written).toBe(false);
    expect(change.settings).toMatchObject({ locale: "en", darkMode: true });
    expect(storage.snapshot()[key]).toBe(before);
  });
});

it.each([
  { name: "a stored locale", stored: '{"locale":"pt-BR"}', expected: "pt-BR" },
  { name: "an empty locale", stored: '{"locale":""}', expected: "ja" },
  { name: "a locale that is not text", stored: '{"locale":null}', expected: "ja" },
])("looks texts up in $name, or in Japanese when it is unusable", ({ stored, expected }) => {
  const settings = loadSettings(createMemoryStorage({ [key]: stored }));
  expect(effectiveLocale(settings)).toBe(expected);
});

describe("changing settings", () => {
  it("merges a change member by member and leaves the current record alone", () => {
    const current = Object.freeze({ ...defaultSettings(), locale: "de", extra: 1 }) as AppSettings;
    const next = mergeSettings(current, { showGrid: true, locale: undefined });
    expect(next).toEqual({ ...current, showGrid: true });
    expect(current.showGrid).toBe(false);
  });

  it("normalises an edited table before writing it, so locked combinations stay reserved", async () => {
    const storage = createMemoryStorage();
    const settings = start(storage);
    const shortcuts = { ...settings.shortcuts, undo: { keyId: "KeyU", ctrl: true }, open: { keyId: "KeyZ", meta: true } };
    const { settings: next, written } = persistSettings(storage, mergeSettings(settings, { shortcuts }));
    await written;
    expect(next.shortcuts.undo).toEqual({ keyId: "KeyZ", meta: true });
    expect(next.shortcuts.open).toEqual({ keyId: "KeyO", meta: true, ctrl: false, alt: false, shift: false });
    expect(storage.snapshot()[key]).toBe(JSON.stringify(next));
  });

  it("resets by replacing the record whole, unknown members and custom bindings included", async () => {
    const storage = createMemoryStorage({ [key]: '{"locale":"en","extra":true,"shortcuts":{"copy":{"keyId":"KeyK","ctrl":true}}}' });
    start(storage);
    const reset = persistSettings(storage, defaultSettings());
    await reset.written;
    expect(storage.snapshot()[key]).toBe(firstStartText);
    expect(reset.settings.shortcuts).toEqual(JSON.parse(firstStartText).shortcuts);
  });
});

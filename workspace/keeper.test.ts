// The session record, the automatic save and the backups, driven by the stand-in clock and
// storage: what reaches storage, when, and what a later start gets back.
import { describe, expect, it } from "vitest";
import { createDocument } from "../core/model";
import { readBackups, rollList, snapshotText } from "./backups";
import { createDebounced } from "./debounce";
import { BLOCK_TOPICS, createDocumentTexts } from "./documentText";
import { createEditor, type Editor } from "./editor";
import { createKeeper, SESSION_MAX_WAIT } from "./keeper";
import { createLiveState } from "./liveState";
import { standInPlatform, type StandInPlatform } from "./platform";
import type { TextMeasurer } from "../core/metrics";
import { isValidTabState, restoreSession } from "./session";
import { sessionKey } from "./storage";
import { counterIds } from "./testDriver";
import { saveTabQuietly } from "./fileCommands";

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

interface StartOptions {
  settings?: Record<string, unknown>;
  measurer?: TextMeasurer;
  saveTabQuietly?: (tabId: string) => Promise<boolean>;
}

/** A program start over stored records: restore, then keep. */
function start(records: Record<string, string> = {}, options: StartOptions = {}) {
  const platform: StandInPlatform = standInPlatform({
    records: { ...records, nodeloom_settings: JSON.stringify({ ...JSON.parse(records.nodeloom_settings ?? "{}"), locale: "en", ...options.settings }) },
    ...(options.measurer ? { measurer: options.measurer } : {}),
  });
  const editor: Editor = createEditor(platform, { newId: counterIds(), confirmUnsaved: async () => true });
  const { restoredTabs } = restoreSession(editor);
  platform.flushFrames();
  const keeper = createKeeper(editor, { restoredTabs, saveTabQuietly: options.saveTabQuietly });
  const state = () => editor.store.getState();
  const stored = () => platform.storage.snapshot();
  const session = () => JSON.parse(stored()[sessionKey]);
  const newTab = (name: string) => {
    platform.advance(1);
    const id = editor.run("newTab")!;
    editor.run("updateFile", { fileName: name });
    return id;
  };
  return { platform, editor, keeper, state, stored, session, newTab };
}

async function restart(t: ReturnType<typeof start>, options: StartOptions = {}) {
  await t.keeper.flush();
  t.keeper.stop();
  return start(t.stored(), options);
}

describe("session record", () => {
  it("brings back every tab with its document, path, saved flag, title and order, the active tab's selection and view, and no history", async () => {
    const t = start();
    const a = t.newTab("Alpha");
    t.editor.run("addChild");
    const b = t.newTab("Beta");
    t.editor.run("addChild");
    t.editor.run("addChild");
    t.editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/home/u/beta.nloom", isSaved: true } }));
    t.newTab("Gamma");
    t.editor.run("moveTab", b, a);
    t.editor.run("activateTab", a);
    t.platform.flushFrames();
    t.editor.run("select", ["n_1"]);
    t.editor.run("setZoom", 1.5);
    const before = t.state();
    const parkedBeta = before.workspace.tabStates[b];

    const u = await restart(t);
    const after = u.state();
    expect(after.workspace.tabs).toEqual(before.workspace.tabs);
    expect(after.workspace.activeTabId).toBe(a);
    expect(after.workspace.screen).toBe("editor");
    expect(after.live.document).toEqual(before.live.document);
    expect(after.live.selection).toEqual(["n_1"]);
    expect(after.view).toEqual(before.view);
    expect(after.live.undoStack).toEqual([]);
    const { file, filePath, isSaved } = parkedBeta;
    expect(after.workspace.tabStates[b]).toEqual({ file, filePath, isSaved, undoStack: [], redoStack: [] });
    expect(u.session().tabDocs[b]).toMatchObject({ filePath: "/home/u/beta.nloom", isSaved: true, undoStack: [], redoStack: [] });
  });

  it("measures a restored map's titles between frames, so that its first edit measures only what is new", async () => {
    const t = start();
    t.newTab("Titles");
    for (let i = 0; i < 20; i++) {
      t.editor.run("select", ["root"]);
      t.editor.run("addChild");
      t.editor.run("updateNode", t.state().live.primarySelection!, { text: `Topic ${i}` });
    }
    const measured: string[] = [];
    const u = await restart(t, { measurer: { measure: (text) => (measured.push(text), text.length * 7) } });
    u.platform.advance(1);
    expect(measured).toEqual(expect.arrayContaining(["Topic 0", "Topic 19"]));
    measured.length = 0;
    u.editor.run("select", ["root"]);
    u.editor.run("addChild");
    expect(measured.filter((text) => text.startsWith("Topic"))).toEqual([]);
  });

  it("prepares one sliced write at a time; writes asked for meanwhile become one write of the newest state", async () => {
    const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en" }) } });
    const editor = createEditor(platform, { newId: counterIds(), confirmUnsaved: async () => true });
    // A clock that moves at every reading ends a slice at every check, as a large map's texts do.
    let clock = 0;
    const texts = createDocumentTexts(() => (clock += 10));
    let preparing = 0;
    let most = 0;
    const prepare = texts.prepare;
    texts.prepare = (docs, pause) => {
      const ready = prepare(docs, pause);
      if (ready === null) return null;
      most = Math.max(most, ++preparing);
      return ready.finally(() => preparing--);
    };
    (editor as { texts: typeof texts }).texts = texts;
    restoreSession(editor);
    const keeper = createKeeper(editor);
    editor.run("newTab");
    for (let i = 0; i < 400; i++) editor.run("addChild");
    for (let round = 0; round < 4; round++) {
      editor.run("updateNode", "root", { text: `Round ${round}` });
      platform.advance(SESSION_MAX_WAIT);
      await settle();
    }
    for (let i = 0; i < 400 && preparing > 0; i++) {
      platform.advance(1);
      await settle();
    }
    expect(most).toBe(1);
    const stored = JSON.parse(platform.storage.snapshot()[sessionKey]);
    const tab = stored.tabDocs[stored.activeTabId];
    expect(tab.file.nodes.root.text).toBe("Round 3");
    keeper.stop();
  });

  it("writes once changes settle and at most SESSION_MAX_WAIT after the first, never during a drag", async () => {
    const t = start();
    t.newTab("Map");
    t.platform.advance(SESSION_MAX_WAIT);
    const writes: number[] = [];
    const setItem = t.platform.storage.setItem.bind(t.platform.storage);
    t.platform.storage.setItem = (key, text) => {
      if (key === sessionKey) writes.push(t.platform.timers.now());
      return setItem(key, text);
    };
    const started = t.platform.timers.now();
    // Continuous edits every 100 ms for 3 s: written every SESSION_MAX_WAIT, not once per edit.
    for (let i = 0; i < 30; i++) {
      t.editor.run("updateFile", { fileName: `Map ${i}` });
      t.platform.advance(100);
    }
    expect(writes.map((at) => at - started)).toEqual([SESSION_MAX_WAIT, 2 * SESSION_MAX_WAIT]);
    writes.length = 0;
    // A drag of many moves is written once, after its release.
    t.editor.run("dragStart", ["root"]);
    for (let i = 0; i < 40; i++) {
      t.editor.run("dragMove", { root: { dx: i, dy: 0 } });
      t.platform.advance(100);
    }
    expect(writes).toEqual([]);
    t.editor.run("dragEnd");
    t.platform.advance(SESSION_MAX_WAIT);
    expect(writes).toHaveLength(1);
    await t.keeper.flush();
    expect(t.session().tabDocs[t.state().workspace.activeTabId!].file.nodes.root.position.dx).toBe(39);
  });

  it("a first start with nothing stored writes nothing; closing the last tab is remembered", async () => {
    const t = start();
    await t.keeper.flush();
    expect(t.stored()[sessionKey]).toBeUndefined();
    t.newTab("Only");
    await t.keeper.flush();
    await t.editor.run("closeTab");
    const u = await restart(t);
    expect(u.state().workspace).toMatchObject({ screen: "home", tabs: [] });
  });

  it("a failed write keeps the last good record; a record that is not JSON is removed, an unusable one kept", async () => {
    const t = start();
    t.newTab("Good");
    await t.keeper.flush();
    const good = t.stored()[sessionKey];
    t.platform.storage.failWrites = true;
    t.newTab("Lost");
    await t.keeper.flush();
    expect(t.stored()[sessionKey]).toBe(good);
    t.platform.storage.failWrites = false;
    t.newTab("Later");
    await t.keeper.flush();
    expect(t.session().tabs.map((tab: { title: string }) => tab.title)).toEqual(["Good", "Lost", "Later"]);

    const broken = start({ [sessionKey]: "{not json" });
    await broken.keeper.flush();
    expect(broken.stored()[sessionKey]).toBeUndefined();
    const unusable = JSON.stringify({ screen: "editor", tabs: [{ id: "x", title: "X" }], activeTabId: "x", tabDocs: { x: { file: { rootId: "r" }, undoStack: [], redoStack: [] } } });
    const kept = start({ [sessionKey]: unusable });
    await kept.keeper.flush();
    expect(kept.state().workspace.screen).toBe("home");
    expect(kept.stored()[sessionKey]).toBe(unusable);
  });

  it("an active tab whose state is invalid gives way to the first valid one; the home screen comes back as home", async () => {
    const doc = { ...createDocument(), fileName: "A" };
    const record = {
      screen: "home",
      tabs: [{ id: "a", title: "A" }, { id: "b", title: "B" }],
      activeTabId: "b",
      tabDocs: { a: { file: doc, filePath: null, isSaved: false, undoStack: [], redoStack: [] }, b: { file: { ...doc, nodes: {} }, undoStack: [], redoStack: [] } },
    };
    const t = start({ [sessionKey]: JSON.stringify(record) });
    expect(t.state().workspace).toMatchObject({ screen: "home", activeTabId: "a", tabs: [{ id: "a", title: "A" }] });
  });

  it("restoreLastSession off: nothing restored and the record removed", async () => {
    const t = start();
    t.newTab("Map");
    const u = await restart(t, { settings: { restoreLastSession: false } });
    await u.keeper.flush();
    expect(u.state().workspace.tabs).toEqual([]);
    expect(u.stored()[sessionKey]).toBeUndefined();
  });
});

describe("document texts", () => {
  it("read back as the document, whole or written in slices between pauses", async () => {
    const doc = { ...createDocument(), extra: [1, { a: undefined }], skipped: undefined };
    for (let i = 0; i < 600; i++) (doc.nodes as Record<string, unknown>)[`n${i}`] = { id: `n${i}`, text: `é\n"${i}`.padEnd(200, "x"), gone: undefined };
    // What JSON.parse reads from a text, compared with what it reads from JSON.stringify's.
    const readsAs = (text: string, value: unknown) => expect(JSON.parse(text)).toEqual(JSON.parse(JSON.stringify(value)));
    readsAs(createDocumentTexts(() => 0).compact(doc as never), doc);
    // A clock that moves 10 ms per reading ends a slice at every check.
    let clock = 0;
    const texts = createDocumentTexts(() => (clock += 10));
    let pauses = 0;
    await texts.prepare([doc as never], async () => void pauses++);
    expect(pauses).toBe(Math.ceil(601 / BLOCK_TOPICS)); // a check after every block of topics
    readsAs(texts.compact(doc as never), doc);
    expect(texts.length(doc as never)).toBe(texts.compact(doc as never).length);
    expect(texts.parts(doc as never).length).toBeGreaterThan(1);
    expect(texts.prepare([doc as never], async () => undefined)).toBeNull();
    // The next version shares all records but one: the shared ones' texts are reused, the new one written.
    const next = { ...doc, nodes: { ...doc.nodes, n7: { id: "n7", text: "changed" } } };
    readsAs(texts.compact(next as never), next);
    // Only the block that holds it is a new part: the others are the same strings, which the
    // storage keeps without writing them again.
    const before = new Set(texts.parts(doc as never));
    expect(texts.parts(next as never).filter((part) => !before.has(part)).length).toBe(1);
  });

  it("write a block with a few Japanese or emoji titles with escapes, one of mostly Japanese as it is", () => {
    const doc = createDocument();
    const nodes = doc.nodes as Record<string, unknown>;
    for (let i = 0; i < 2 * BLOCK_TOPICS; i++) {
      // The first block: one title in ten holds two wide characters; the second: titles of nothing else.
      const text = i < BLOCK_TOPICS ? (i % 10 === 0 ? `企画 🚀 ${i}` : `Plan ${i}`) : "企画調査".repeat(20);
      nodes[`n${i}`] = { id: `n${i}`, text };
    }
    const texts = createDocumentTexts(() => 0);
    const blocks = texts.parts(doc).filter((part) => part.includes('"n1'));
    expect(JSON.parse(texts.compact(doc))).toEqual(JSON.parse(JSON.stringify(doc)));
    expect(blocks.some((part) => part.includes("\\u4f01\\u753b \\ud83d\\ude80") && !/[^\x00-\xff]/.test(part))).toBe(true);
    expect(blocks.some((part) => part.includes("企画調査"))).toBe(true);
  });
});

describe("backups", () => {
  /** A live state whose history holds `edits` versions of a map of `size` characters of text. */
  function busyLive(edits: number, size: number) {
    let live = createLiveState(createDocument());
    const t = start();
    t.newTab("Busy");
    for (let i = 0; i < edits; i++) t.editor.run("updateNode", "root", { text: `${i}`.padEnd(size, "x") });
    live = t.editor.store.getState().live;
    return live;
  }

  it("keeps the newest history within the budget; the snapshot restores a valid tab", () => {
    const live = busyLive(30, 10_000);
    const text = snapshotText(live, 5, createDocumentTexts(() => 0), 45_000);
    const snapshot = JSON.parse(text.join(""));
    expect(isValidTabState(snapshot.doc)).toBe(true);
    expect(snapshot.doc.undoStack).toHaveLength(4);
    // The kept entries are the newest, oldest first: undoing from the snapshot walks back in order.
    expect(snapshot.doc.undoStack.map((s: string) => JSON.parse(s).nodes.root.text.slice(0, 2))).toEqual(["25", "26", "27", "28"]);
  });

  it.each([
    { name: "count", max: 2, budget: 1000, kept: ["new", "a"] },
    { name: "list budget", max: 20, budget: 12, kept: ["new", "a"] },
    { name: "newest alone over budget", max: 20, budget: 1, kept: ["new"] },
    { name: "count below 1 acts as 1", max: 0, budget: 1000, kept: ["new"] },
  ])("rolls by $name", ({ max, budget, kept }) => {
    expect(rollList(["ne", "w"], [["a"], ["bbb", "bbb"], ["c"]], max, budget).map((p) => p.join(""))).toEqual(kept);
  });

  it("a failed write keeps the older backups; restore backs up first, asks, normalises and stays unsaved", async () => {
    const t = start({}, { settings: { backupIntervalSeconds: 5 } });
    const id = t.newTab("Map");
    t.editor.run("addChild");
    t.platform.advance(10_000);
    await settle();
    expect(readBackups(t.platform.storage, id)).toHaveLength(1);
    expect(t.state().workspace.backupCount).toBe(1);
    const older = t.stored()[`nodeloom_backups_v1:${id}`];

    t.platform.storage.failWrites = true;
    t.editor.run("addChild");
    t.platform.advance(10_000);
    await settle();
    expect(t.stored()[`nodeloom_backups_v1:${id}`]).toBe(older);
    t.platform.storage.failWrites = false;

    // Restoring: the current map (two children) is backed up, the user refuses, nothing changes.
    const current = t.state().live.document;
    // The prompt asks; the user keeps the map.
    const refused = t.editor.run("restoreLatestBackup")!;
    expect(t.state().dialog).toBe("restoreBackupPrompt");
    t.editor.run("answerRestorePrompt", false);
    expect(await refused).toBe(false);
    expect(t.state().dialog).toBeNull();
    expect(t.state().live.document).toBe(current);
    await settle();
    const list = readBackups(t.platform.storage, id);
    expect(list.map((b) => Object.keys(b.doc.file.nodes).length)).toEqual([3, 3, 2]);

    t.editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/f.nloom", isSaved: true } }));
    const accepted = t.editor.run("restoreLatestBackup")!;
    t.editor.run("answerRestorePrompt", true);
    expect(await accepted).toBe(true);
    expect(Object.keys(t.state().live.document.nodes)).toHaveLength(3);
    expect(t.state().live.isSaved).toBe(false);
  });

  it("with an interval of 5 snapshots come every 10 s, edits or not, and an idle tab does not roll its list", async () => {
    const t = start({}, { settings: { backupIntervalSeconds: 5, backupMaxSnapshots: 3 } });
    const id = t.newTab("Map");
    for (let i = 0; i < 50; i++) {
      t.editor.run("updateFile", { fileName: `Map ${i}` });
      t.platform.advance(1000);
    }
    await settle();
    const names = readBackups(t.platform.storage, id).map((b) => b.doc.file.fileName);
    expect(names).toEqual(["Map 49", "Map 39", "Map 29"]);
    t.platform.advance(100_000);
    await settle();
    expect(readBackups(t.platform.storage, id).map((b) => b.doc.file.fileName)).toEqual(names);
  });
});

describe("automatic save", () => {
  it.each([
    { interval: 30, expected: 30_000 },
    { interval: 0, expected: 30_000 },
    { interval: -5, expected: 30_000 },
    { interval: "ten", expected: 30_000 },
    { interval: 4, expected: 4_000 },
  ])("interval $interval saves $expected ms after the first unsaved edit, however busy the user", ({ interval, expected }) => {
    const saves: number[] = [];
    const t = start({}, { settings: { autoSaveIntervalSeconds: interval }, saveTabQuietly: async () => { saves.push(t.platform.timers.now()); return true; } });
    t.newTab("Map");
    t.editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/f.nloom", isSaved: true } }));
    const from = t.platform.timers.now();
    for (let i = 0; i < expected / 500 + 2; i++) {
      t.editor.run("updateFile", { fileName: `Map ${i}` });
      t.platform.advance(500);
    }
    expect(saves[0] - from).toBe(expected);
  });

  it("writes only unsaved tabs that have a path, parked ones too, and stops after a failure until the path changes", async () => {
    const saved: string[] = [];
    let ok = true;
    const t = start({}, { saveTabQuietly: async (id) => { saved.push(id); return ok; } });
    const withPath = t.newTab("Path");
    t.editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/p.nloom" } }));
    t.newTab("No path");
    t.platform.advance(30_000);
    expect(saved).toEqual([withPath]);
    // Saved (the stand-in does not mark it): an unchanged saved tab is never written again.
    t.editor.store.update((s) => ({ ...s, workspace: { ...s.workspace, tabStates: { ...s.workspace.tabStates, [withPath]: { ...s.workspace.tabStates[withPath], isSaved: true } } } }));
    t.platform.advance(120_000);
    expect(saved).toEqual([withPath]);
    ok = false;
    t.editor.run("activateTab", withPath);
    t.editor.run("addChild");
    t.platform.advance(30_000);
    await settle();
    t.platform.advance(120_000);
    expect(saved).toEqual([withPath, withPath]);
  });
});

describe("automatic save through the save path", () => {
  it("a file that can no longer be written asks for a new place instead of downloading", async () => {
    const written: string[] = [];
    const asked: string[] = [];
    const platform = standInPlatform({
      records: { nodeloom_settings: JSON.stringify({ locale: "en", autoSaveIntervalSeconds: 5 }) },
      host: {
        async chooseSavePath() {
          asked.push("dialog");
          return "/home/u/Documents/moved.nloom";
        },
        async writeTextToFile(path) {
          if (path.startsWith("/gone/")) throw new Error(`${path}: read-only`);
          written.push(path);
          return "written";
        },
      },
    });
    const editor = createEditor(platform, { newId: counterIds() });
    createKeeper(editor, { saveTabQuietly: (id) => saveTabQuietly(editor, id) });
    editor.run("newTab");
    editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/gone/plan.nloom" } }));
    platform.advance(5000);
    await settle();
    await settle();
    expect(asked).toEqual(["dialog"]);
    expect(written).toEqual(["/home/u/Documents/moved.nloom"]);
    expect(platform.downloads).toEqual([]);
    expect(editor.store.getState().live).toMatchObject({ filePath: "/home/u/Documents/moved.nloom", isSaved: true });
  });
});

describe("debounce", () => {
  it("fires after a pause, or at the maximum wait during a run of changes", () => {
    const platform = standInPlatform();
    const fired: number[] = [];
    const d = createDebounced(platform.timers, 100, 250, () => fired.push(platform.timers.now()));
    d.schedule();
    platform.advance(50);
    d.schedule();
    platform.advance(200);
    expect(fired).toEqual([150]);
    for (let i = 0; i < 10; i++) {
      d.schedule();
      platform.advance(60);
    }
    expect(fired).toEqual([150, 500, 800]);
  });
});

import { strToU8 } from "fflate";
import { XMIND_FIXTURE } from "../core/importers/importFixtures";
import { parseXmlInNode } from "../core/importers/nodeXml";
import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { svgBounds } from "../core/imageExport";
import { createDocument, type MapDocument } from "../core/model";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import { markdownText } from "../core/textFormats";
import { createEditor } from "./editor";
import { CHOOSE_FILE_PROMPT, MAX_OPEN_BYTES, UNSAVED_PROMPT, type UnsavedChoice } from "./fileCommands";
import type { HostServices, WriteOutcome } from "./hostBridge";
import { standInPlatform, type ChosenFile } from "./platform";
import { activateTab, showPlaceholderEditor } from "./tabs";
import { counterIds, deepFreeze } from "./testDriver";

/** A promise settled from outside. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A host whose dialog and writes answer when the test says so, recording what was asked. */
function fakeHost() {
  const dialogs: ReturnType<typeof deferred<string | null>>[] = [];
  const writes: { path: string; text: string; answer: ReturnType<typeof deferred<WriteOutcome>> }[] = [];
  const host: HostServices = {
    chooseSavePath() {
      dialogs.push(deferred());
      return dialogs[dialogs.length - 1].promise;
    },
    writeTextToFile(path, text) {
      const answer = deferred<WriteOutcome>();
      writes.push({ path, text, answer });
      return answer.promise;
    },
  };
  return { host, dialogs, writes };
}

/**
 * An editor on a root with one child (unsaved after the edit), with tabs "a" (active) and "b"
 * (parked). `host` false gives a plain browser.
 */
function setup(options: { host?: boolean } = {}) {
  const fake = fakeHost();
  const platform = standInPlatform({
    records: { nodeloom_settings: JSON.stringify({ locale: "en" }) },
    host: options.host === false ? null : fake.host,
    parseXml: parseXmlInNode,
  });
  const editor = createEditor(platform, { newId: counterIds() });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  platform.flushFrames();
  editor.store.subscribe(() => deepFreeze(editor.store.getState().live.document));
  editor.store.update((s) => ({
    ...s,
    workspace: {
      ...s.workspace,
      tabs: [{ id: "a", title: "A" }, { id: "b", title: "B" }],
      activeTabId: "a",
      tabStates: { b: { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] } },
    },
  }));
  editor.run("addChild");
  const live = () => editor.store.getState().live;
  const parked = (id: string) => editor.store.getState().workspace.tabStates[id];
  return { editor, platform, ...fake, live, parked, state: () => editor.store.getState() };
}

const file = (name: string, text: string, size = new TextEncoder().encode(text).length): ChosenFile => ({
  name,
  type: "",
  size,
  text: async () => text,
  bytes: async () => new TextEncoder().encode(text),
  dataUrl: async () => "",
});

describe("save", () => {
  it("asks for a path once, names the map after it, then rewrites that file keeping the name", async () => {
    const { editor, dialogs, writes, live } = setup();
    const first = editor.run("save")!;
    await tick();
    dialogs[0].resolve("/home/u/Documents/plan.nloom");
    await tick();
    expect(writes[0].path).toBe("/home/u/Documents/plan.nloom");
    expect(readNativeDocument(writes[0].text).fileName).toBe("plan");
    writes[0].answer.resolve("written");
    expect(await first).toBe(true);
    expect(live()).toMatchObject({ filePath: "/home/u/Documents/plan.nloom", isSaved: true });
    expect(live().document.fileName).toBe("plan");

    // The user renames the map; an ordinary save keeps that name and asks nothing.
    editor.run("updateFile", { fileName: "Road map" });
    const second = editor.run("save")!;
    await tick();
    expect(dialogs).toHaveLength(1);
    expect(readNativeDocument(writes[1].text).fileName).toBe("Road map");
    writes[1].answer.resolve("written");
    expect(await second).toBe(true);
    expect(live().document.fileName).toBe("Road map");
    expect(live().isSaved).toBe(true);
  });

  it("save as always asks, even with a known path; a cancelled dialog changes nothing", async () => {
    const { editor, dialogs, writes, live } = setup();
    editor.store.update((s) => ({ ...s, live: { ...s.live, filePath: "/home/u/a.nloom" } }));
    const pending = editor.run("saveAs")!;
    await tick();
    dialogs[0].resolve(null);
    expect(await pending).toBe(false);
    expect(writes).toHaveLength(0);
    expect(live()).toMatchObject({ filePath: "/home/u/a.nloom", isSaved: false });
  });

  it("never reports a failed write as success: unsaved, a download of the map, a notice naming both", async () => {
    const { editor, dialogs, writes, live, platform, state } = setup();
    editor.run("updateFile", { fileName: " My: map? " });
    const pending = editor.run("save")!;
    await tick();
    dialogs[0].resolve("/ro/plan.nloom");
    await tick();
    writes[0].answer.reject(new Error("Failed to write /ro/plan.nloom: Permission denied"));
    expect(await pending).toBe(false);
    expect(live()).toMatchObject({ isSaved: false, filePath: null });
    expect(live().document.fileName).toBe(" My: map? ");
    expect(platform.downloads.map((d) => d.name)).toEqual(["My_ map_.nloom"]);
    expect(platform.downloads[0].data).toBe(writeNativeDocument(live().document));
    expect(state().notices).toMatchObject([{ kind: "saveFailed", path: "/ro/plan.nloom", fallbackName: "My_ map_.nloom", tabId: "a" }]);
  });

  it("applies a late answer to the tab that asked, and leaves it unsaved when it was edited meanwhile", async () => {
    const { editor, dialogs, writes, live, parked } = setup();
    const pending = editor.run("save")!;
    await tick();
    dialogs[0].resolve("/home/u/a.nloom");
    await tick();
    activateTab(editor, "b");
    writes[0].answer.resolve("written");
    expect(await pending).toBe(true);
    expect(parked("a")).toMatchObject({ isSaved: true, filePath: "/home/u/a.nloom" });
    expect(live()).toMatchObject({ isSaved: true, filePath: null });
    expect(live().document.fileName).toBe("");

    activateTab(editor, "a");
    const again = editor.run("save")!;
    await tick();
    editor.run("addChild");
    writes[1].answer.resolve("written");
    expect(await again).toBe(false);
    expect(live()).toMatchObject({ isSaved: false, filePath: "/home/u/a.nloom" });
  });

  it("keeps one save per tab in flight, and a superseded write does not mark the tab saved", async () => {
    const { editor, dialogs, writes, live, state } = setup();
    const first = editor.run("save")!;
    expect(editor.run("save")).toBe(first);
    await tick();
    dialogs[0].resolve("/home/u/a.nloom");
    await tick();
    writes[0].answer.resolve("superseded");
    expect(await first).toBe(false);
    expect(writes).toHaveLength(1);
    expect(live()).toMatchObject({ isSaved: false, filePath: "/home/u/a.nloom" });
    expect(state().notices).toEqual([]);
  });

  it("without the host offers the map as a download and marks it saved without a path", async () => {
    const { editor, live, platform } = setup({ host: false });
    expect(await editor.run("save")).toBe(true);
    expect(platform.downloads.map((d) => d.name)).toEqual(["mindmap.nloom"]);
    expect(live()).toMatchObject({ isSaved: true, filePath: null });
    expect(live().document.fileName).toBe("");
  });
});

describe("the unsaved-changes prompt before open", () => {
  const opened = buildDocument({ root: [] }, { root: { text: "Opened" } }, { fileName: "" });
  it.each([
    { name: "cancel", choice: "cancel", saveTo: undefined, chosen: true, expected: { asked: 0, loaded: false, isSaved: false } },
    { name: "discard, file chosen", choice: "discard", saveTo: undefined, chosen: true, expected: { asked: 1, loaded: true, isSaved: true } },
    { name: "discard, chooser dismissed", choice: "discard", saveTo: undefined, chosen: false, expected: { asked: 1, loaded: false, isSaved: false } },
    { name: "save, dialog cancelled", choice: "save", saveTo: null, chosen: true, expected: { asked: 0, loaded: false, isSaved: false } },
    { name: "save, chooser dismissed", choice: "save", saveTo: "/home/u/kept.nloom", chosen: false, expected: { asked: 1, loaded: false, isSaved: true, fileName: "kept" } },
    { name: "save, file chosen", choice: "save", saveTo: "/home/u/kept.nloom", chosen: true, expected: { asked: 1, loaded: true, isSaved: true } },
  ] as const)("$name", async ({ choice, saveTo, chosen, expected }) => {
    const { editor, platform, dialogs, writes, live, state } = setup();
    let asked = 0;
    platform.chooseFile = async () => (asked++, chosen ? file("other.nloom", writeNativeDocument(opened)) : null);
    const pending = editor.run("open")!;
    await tick();
    expect(state().dialog).toBe(UNSAVED_PROMPT);
    editor.run("answerUnsavedPrompt", choice as UnsavedChoice);
    expect(state().dialog).toBeNull();
    await tick();
    if (saveTo !== undefined) {
      dialogs[0].resolve(saveTo);
      await tick();
      writes[0]?.answer.resolve("written");
    }
    await pending;
    expect(asked).toBe(expected.asked);
    expect(live().document.nodes.root.text === "Opened").toBe(expected.loaded);
    expect(live().isSaved).toBe(expected.isSaved);
    if ("fileName" in expected) expect(live()).toMatchObject({ filePath: "/home/u/kept.nloom", document: { fileName: "kept" } });
    if (expected.loaded) expect(live()).toMatchObject({ filePath: null, undoStack: [], document: { fileName: "other" } });
  });

  it("asks for a click of its own when the save took longer than the chooser allows", async () => {
    const { editor, platform, dialogs, writes, state, live } = setup();
    const accepts: (readonly string[])[] = [];
    platform.chooseFile = async (accept) => (accepts.push(accept), file("m.nloom", writeNativeDocument(createDocument())));
    const pending = editor.run("open")!;
    editor.run("answerUnsavedPrompt", "save");
    await tick();
    platform.advance(5_000); // the user spends a while in the save dialog
    dialogs[0].resolve("/home/u/m.nloom");
    await tick();
    writes[0].answer.resolve("written");
    await tick();
    expect(state().dialog).toBe(CHOOSE_FILE_PROMPT);
    expect(accepts).toEqual([]);
    editor.run("answerChooseFilePrompt", true);
    expect(accepts).toEqual([[".nloom", ".json"]]);
    await pending;
    expect(live().undoStack).toEqual([]);
  });

  it("serves the newer flow when a second one asks while it is shown; the first ends doing nothing", async () => {
    const { editor, platform, live, state } = setup();
    let asked = 0;
    platform.chooseFile = async () => (asked++, null);
    const first = editor.run("open")!;
    await tick();
    const second = editor.run("importFile")!;
    await tick();
    expect(state().dialog).toBe(UNSAVED_PROMPT);
    await first;
    editor.run("answerUnsavedPrompt", "discard");
    await second;
    expect(asked).toBe(1);
    expect(live().isSaved).toBe(false);
  });
});

describe("open and import read only whole files of their kind", () => {
  const native = writeNativeDocument(buildDocument({ root: [] }, { root: { text: "Native" } }, { fileName: "" }));
  const markdown = markdownText(buildDocument({ root: [] }, { root: { text: "From md" } }, { fileName: "Kept name" }));
  it.each([
    { name: "native file, name from the file", command: "open", file: file("notes.JSON", native), expected: { root: "Native", fileName: "notes" } },
    { name: "Markdown through open", command: "open", file: file("Map.MD", markdown), expected: { root: "From md", fileName: "Kept name" } },
    { name: "Markdown through import", command: "importFile", file: file("map.md", markdown), expected: { root: "From md" } },
    { name: "a broken OPML file", command: "importFile", file: file("a.opml", "<opml><body><outline"), expected: { notice: "readFailed" } },
    { name: "a picture through open", command: "open", file: file("photo.png", native), expected: { error: "Failed to open selected file: photo.png is not a kind of file this command reads", notice: "wrongKind" } },
    { name: "an OPML file through open", command: "open", file: file("a.opml", native), expected: { notice: "wrongKind" } },
    { name: "a file over the limit", command: "importFile", file: file("big.nloom", native, MAX_OPEN_BYTES + 1), expected: { notice: "fileTooLarge" } },
    { name: "not JSON", command: "open", file: file("bad.nloom", "{ half"), expected: { error: "Failed to open selected file", notice: "readFailed" } },
    { name: "an empty file", command: "open", file: file("empty.nloom", ""), expected: {} },
  ] as const)("$name", async ({ command, file: chosen, expected }) => {
    const { editor, platform, live, state } = setup();
    editor.run("answerUnsavedPrompt", "discard");
    const before = live().document;
    platform.chosenFiles.push(chosen);
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    await editor.run(command as "open");
    if ("root" in expected) {
      expect(live().document.nodes.root.text).toBe(expected.root);
      if ("fileName" in expected) expect(live().document.fileName).toBe(expected.fileName);
      expect(state().notices).toEqual([]);
      return;
    }
    expect(live().document).toBe(before);
    if ("error" in expected) expect(platform.errors).toEqual([expected.error]);
    expect(state().notices.map((n) => n.kind)).toEqual("notice" in expected ? [expected.notice] : []);
  });

  it("imports a map of another program into a new unsaved tab named after the file, keeping the current map", async () => {
    const { editor, platform, live, state } = setup();
    const before = live().document;
    const opml = `<?xml version="1.0"?><opml version="2.0"><head><title>Trip</title></head><body>
      <outline text="Trip"><outline text="Tickets" _note="book early"/><outline text="Hotel"/></outline></body></opml>`;
    platform.chosenFiles.push(file("trip.opml", opml));
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    const tabs = state().workspace.tabs.length;
    await editor.run("importFile");
    expect(state().workspace.tabs).toHaveLength(tabs + 1);
    const doc = live().document;
    expect(doc).not.toBe(before);
    expect(Object.values(doc.nodes).map((n) => n.text).sort()).toEqual(["Hotel", "Tickets", "Trip"]);
    expect(live().isSaved).toBe(false);
    expect(state().workspace.tabStates.a.file.nodes.root.text).toBe(before.nodes.root.text);
  });

  it("does not load a file over edits made while it was read, and keeps the view", async () => {
    const { editor, platform, live, state } = setup();
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true }, view: { offset: { x: 7, y: 9 }, zoom: 1.5 } }));
    const text = deferred<string>();
    platform.chosenFiles.push({ ...file("late.nloom", ""), size: 10, text: () => text.promise });
    const pending = editor.run("open")!;
    await tick();
    editor.run("addChild");
    const edited = live().document;
    text.resolve(writeNativeDocument(createDocument()));
    await pending;
    expect(live().document).toBe(edited);
    expect(state().notices.map((n) => n.kind)).toEqual(["changedWhileReading"]);

    platform.chosenFiles.push(file("now.nloom", writeNativeDocument(createDocument())));
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    await editor.run("open");
    expect(live().undoStack).toEqual([]);
    expect(state().view).toEqual({ offset: { x: 7, y: 9 }, zoom: 1.5 });
  });

  it("imports a dropped file through the same checks", async () => {
    const { editor, live, state } = setup();
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    await editor.run("openDroppedFile", "dropped.nloom", writeNativeDocument(buildDocument({ root: [] }, { root: { text: "Dropped" } })));
    expect(live().document.nodes.root.text).toBe("Dropped");
    await editor.run("openDroppedFile", "dropped.exe", "MZ");
    expect(state().notices.map((n) => n.kind)).toEqual(["wrongKind"]);
  });

  it("opens a dropped file from its bytes: a map's UTF-8 text, and an XMind archive that is not text", async () => {
    const { editor, live, state } = setup();
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    const text = writeNativeDocument(buildDocument({ root: [] }, { root: { text: "企画 🚀" } }));
    await editor.run("openDroppedFile", "dropped.nloom", strToU8(text));
    expect(live().document.nodes.root.text).toBe("企画 🚀");
    editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    await editor.run("openDroppedFile", "sheets.xmind", XMIND_FIXTURE());
    expect(state().notices.map((n) => n.kind)).toEqual([]);
    expect(live().document.nodes[live().document.rootId].text).toMatch(/^(Centre|Other centre)$/);
  });
});

describe("picture exports", () => {
  function exporting(doc: MapDocument, settings: Record<string, number> = {}) {
    const s = setup();
    s.editor.run("updateSettings", settings);
    s.editor.store.update((st) => ({ ...st, live: { ...st.live, document: deepFreeze(doc) } }));
    return s;
  }
  const small = buildDocument({ root: [] }, { root: { position: { dx: 150, dy: 300 } } }, { fileName: "Plan" });

  it("renders PNG, JPEG and PDF at the chosen scale, the PDF at least at 1.5, under the map's name", async () => {
    const { editor, platform } = exporting(small, { exportImageScale: 1, exportJpegQuality: 0.8 });
    await editor.run("exportPng");
    await editor.run("exportJpeg");
    await editor.run("exportPdf");
    await editor.run("exportSvg");
    const bounds = svgBounds(small, editor.store.sizeTable());
    const [w, h] = [Math.ceil(bounds.width), Math.ceil(bounds.height)];
    expect(platform.renders).toEqual([
      { width: w, height: h, type: "image/png", quality: 1 },
      { width: w, height: h, type: "image/jpeg", quality: 0.8 },
      { width: Math.ceil(bounds.width * 1.5), height: Math.ceil(bounds.height * 1.5), type: "image/jpeg", quality: 0.8 },
    ]);
    expect(platform.downloads.map((d) => [d.name, d.type])).toEqual([
      ["Plan.png", "image/png"], ["Plan.jpg", "image/jpeg"], ["Plan.pdf", "application/pdf"], ["Plan.svg", "image/svg+xml"],
    ]);
    expect(new TextDecoder().decode(platform.downloads[2].data as Uint8Array).startsWith("%PDF-1.4\n")).toBe(true);
  });

  it("scales a map beyond the raster limit down, says so, and reports a failed render without a file", async () => {
    const tall = buildDocument({ root: ["far"] }, { far: { position: { dx: 0, dy: 80_000 } } });
    const { editor, platform, state } = exporting(tall);
    await editor.run("exportPng");
    expect(platform.renders[0].height).toBeLessThanOrEqual(16_384);
    expect(state().notices).toMatchObject([{ kind: "exportScaledDown", name: "mindmap.png", height: platform.renders[0].height }]);

    platform.renderImage = async () => {
      throw new Error("Failed to generate image blob");
    };
    await editor.run("exportJpeg");
    expect(platform.downloads.map((d) => d.name)).toEqual(["mindmap.png"]);
    expect(state().notices.map((n) => n.kind)).toEqual(["exportScaledDown", "exportFailed"]);
  });
});

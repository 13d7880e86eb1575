import { describe, expect, it } from "vitest";
import { createDocument } from "../core/model";
import { backgroundPictureSize, PICTURE_SIZE_LIMIT } from "./backgroundPicture";
import { fields } from "./fields";
import type { ChosenFile } from "./platform";
import { activateTab } from "./tabs";
import { styleEditor } from "./styleTestKit";

const file = (type: string, size = 1000, name = "p.png"): ChosenFile => ({
  name, type, size, text: async () => "", dataUrl: async () => `data:${type};base64,AAAA`,
});

describe("background mode", () => {
  it("colour mode keeps a stored gradient and starts from #fafafa when there is none", () => {
    const { editor, doc } = styleEditor(0, 0);
    editor.run("setBackgroundMode", "color");
    expect(doc().bgColor).toBe("#fafafa");
    const gradient = "linear-gradient(135deg, #e0f7fa 0%, #80deea 100%)";
    editor.run("updateFile", { bgColor: gradient, bgMode: "none" });
    editor.run("setBackgroundMode", "color");
    expect([doc().bgMode, doc().bgColor]).toEqual(["color", gradient]);
  });

  it("picture mode and back to none keeps the picture in the map; removing it keeps picture mode", () => {
    const { editor, doc } = styleEditor(0, 0);
    editor.run("updateFile", { bgImageData: "data:image/jpeg;base64,AA" });
    editor.run("setBackgroundMode", "image");
    editor.run("setBackgroundMode", "none");
    expect(doc().bgImageData).toBe("data:image/jpeg;base64,AA");
    editor.run("setBackgroundMode", "image");
    editor.run("removeBackgroundPicture");
    expect([doc().bgMode, doc().bgImageData]).toEqual(["image", null]);
  });
});

describe("background picture", () => {
  it.each([
    { name: "4K scaled to 1920 wide", w: 3840, h: 2160, expected: { width: 1920, height: 1080 } },
    { name: "small kept", w: 1000, h: 800, expected: { width: 1000, height: 800 } },
    { name: "tall scaled by height", w: 1000, h: 4000, expected: { width: 480, height: 1920 } },
    { name: "5000 × 1 keeps a row", w: 5000, h: 1, expected: { width: 1920, height: 1 } },
    { name: "1 × 5000 keeps a column", w: 1, h: 5000, expected: { width: 1, height: 1920 } },
  ])("$name", ({ w, h, expected }) => expect(backgroundPictureSize(w, h)).toEqual(expected));

  it("stores the re-encoded picture with fit and opacity in one commit", async () => {
    const { editor, platform, doc, live } = styleEditor(0, 0);
    platform.decodeImageSize = async () => ({ width: 3840, height: 2160 });
    platform.chosenFiles.push(file("image/png"));
    const depth = live().undoStack.length;
    await editor.run("chooseBackgroundPicture");
    expect([doc().bgMode, doc().bgImageData, doc().bgImageFit, doc().bgImageOpacity]).toEqual([
      "image", "data:image/jpeg;stand-in,1920x1080@0.85", "cover", 1,
    ]);
    expect(live().undoStack).toHaveLength(depth + 1);
  });

  it("lands in the tab that asked when the user switched tabs meanwhile", async () => {
    const { editor, platform, doc } = styleEditor(0, 0);
    editor.store.update((s) => ({
      ...s,
      workspace: {
        ...s.workspace, tabs: [{ id: "a", title: "A" }, { id: "b", title: "B" }], activeTabId: "a",
        tabStates: { b: { file: createDocument(), filePath: null, isSaved: true, undoStack: [], redoStack: [] } },
      },
    }));
    let answer!: (f: ChosenFile | null) => void;
    platform.chooseFile = () => new Promise((resolve) => (answer = resolve));
    platform.decodeImageSize = async () => ({ width: 10, height: 10 });
    const pending = editor.run("chooseBackgroundPicture");
    activateTab(editor, "b");
    answer(file("image/png"));
    await pending;
    expect(doc().bgImageData).toBeUndefined();
    expect(editor.store.getState().workspace.tabStates.a.file.bgImageData).toBe("data:image/jpeg;stand-in,10x10@0.85");
  });

  it("refuses a file over the size limit with a notice, for backgrounds and topic pictures alike", async () => {
    const { editor, platform, doc, live } = styleEditor(0, 0);
    const depth = live().undoStack.length;
    platform.chosenFiles.push(file("image/png", PICTURE_SIZE_LIMIT + 1, "huge.png"), file("image/jpeg", PICTURE_SIZE_LIMIT + 1, "big.jpg"));
    await editor.run("chooseBackgroundPicture");
    expect(editor.store.getState().shell.notice).toBe("The picture is too large (10 MB at most): huge.png");
    await editor.run("addImage");
    expect(editor.store.getState().shell.notice).toContain("big.jpg");
    expect([live().undoStack.length, doc().bgImageData, doc().nodes.root.imageData]).toEqual([depth, undefined, undefined]);
  });

  it("changes nothing for a file that is not a picture or does not decode", async () => {
    const { editor, platform, live } = styleEditor(0, 0);
    const depth = live().undoStack.length;
    platform.chosenFiles.push(file("text/plain"), file("image/png"));
    await editor.run("chooseBackgroundPicture");
    await editor.run("chooseBackgroundPicture");
    expect(live().undoStack).toHaveLength(depth);
    expect(editor.store.getState().shell.notice).toBeNull();
  });
});

describe("panel fields", () => {
  it("style fields write every topic in one commit; the icon reaches the primary topic alone and toggles", () => {
    const { editor, branches, doc, live, node } = styleEditor(2, 1);
    editor.run("select", [branches[0], branches[1]]);
    const depth = live().undoStack.length;
    fields.fontSize.write(editor, 20);
    expect(Object.values(doc().nodes).map((n) => n.fontSize)).toEqual(Array(5).fill(20));
    expect(live().undoStack).toHaveLength(depth + 1);
    fields.icon.write(editor, "💡");
    expect(Object.values(doc().nodes).filter((n) => n.icon === "💡").map((n) => n.id)).toEqual([branches[0]]);
    fields.icon.write(editor, "💡");
    expect(node(branches[0]).icon).toBeNull();
  });

  it.each([
    { field: "title", typed: "", stored: "New Topic" },
    { field: "title", typed: "Bud", stored: "Bud" },
    { field: "link", typed: "", stored: null },
    { field: "subtitle", typed: "", stored: null },
    { field: "note", typed: "a\nb", stored: "a\nb" },
  ] as const)("$field typed as $typed stores $stored", ({ field, typed, stored }) => {
    const { editor, branches, node } = styleEditor(1, 0);
    editor.run("select", [branches[0]]);
    fields[field].write(editor, typed);
    expect(node(branches[0])[field === "title" ? "text" : field]).toBe(stored);
  });

  it("a text committed after the selection moved lands in the topic it was typed for", () => {
    const { editor, branches, node } = styleEditor(2, 0);
    editor.run("select", [branches[1]]);
    fields.title.write(editor, "Typed", branches[0]);
    expect([node(branches[0]).text, node(branches[1]).text]).toEqual(["Typed", "New Topic"]);
  });
});

describe("ribbon and panel state", () => {
  it("changes no document and makes no commit", () => {
    const { editor, live } = styleEditor(1, 0);
    const before = live();
    for (const [id, arg] of [["setPanelTab", "theme"], ["togglePanel"], ["togglePanel"], ["selectRibbonTab", "view"], ["toggleRibbonMenu", "layout"], ["setIconCategory", "cuteAnimals"]] as const) {
      (editor.run as (id: string, ...a: unknown[]) => void)(id, arg);
    }
    expect(live()).toBe(before);
  });

  it("keeps at most one menu open, and a ribbon tab click expands a collapsed ribbon", () => {
    const { editor } = styleEditor(0, 0);
    const shell = () => editor.store.getState().shell;
    editor.run("toggleRibbonMenu", "layout");
    editor.run("toggleRibbonMenu", "edge");
    expect(shell().openMenu).toBe("edge");
    editor.run("toggleRibbonMenu", "edge");
    expect(shell().openMenu).toBeNull();
    editor.run("toggleRibbonCollapsed");
    editor.run("selectRibbonTab", "insert");
    expect([shell().ribbonTab, shell().ribbonCollapsed]).toEqual(["insert", false]);
  });

  it("the light/dark switch flips the stored setting; the settings button opens its dialog", async () => {
    const { editor, platform } = styleEditor(0, 0);
    editor.run("toggleDarkMode");
    await platform.storage.whenIdle();
    expect(JSON.parse(platform.storage.snapshot().nodeloom_settings).darkMode).toBe(true);
    editor.run("openSettings");
    expect(editor.store.getState().dialog).toBe("settings");
  });
});

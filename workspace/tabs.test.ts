import { describe, expect, it } from "vitest";
import { createEditor } from "./editor";
import { confirmWindowClose } from "./tabs";
import { standInPlatform } from "./platform";
import type { TabState } from "./store";
import { counterIds } from "./testDriver";

/** An editor on the home screen with `count` new tabs "Map 1"…; the last one active. */
function withTabs(count: number, confirm: (tabId: string, state: TabState) => Promise<boolean> = async () => true) {
  const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en" }) } });
  const asked: string[] = [];
  const editor = createEditor(platform, {
    newId: counterIds(),
    confirmUnsaved: (id, state) => {
      asked.push(id);
      return confirm(id, state);
    },
  });
  const ids: string[] = [];
  for (let i = 1; i <= count; i++) {
    platform.advance(1);
    ids.push(editor.run("newTab")!);
    editor.run("updateFile", { fileName: `Map ${i}` });
  }
  platform.flushFrames();
  const ws = () => editor.store.getState().workspace;
  const titles = () => ws().tabs.map((t) => t.title);
  const active = () => ws().tabs.find((t) => t.id === ws().activeTabId)?.title ?? null;
  return { editor, platform, ids, ws, titles, active, asked };
}

describe("tabs", () => {
  it("a new tab from the home screen shows the editor on an unsaved untitled map", () => {
    const { editor, ws, titles } = withTabs(0);
    expect(ws().screen).toBe("home");
    editor.run("newTab");
    expect(ws().screen).toBe("editor");
    expect(titles()).toEqual(["Untitled Mind Map"]);
    expect(editor.store.getState().live.isSaved).toBe(false);
  });

  it.each([
    { name: "the active third of five", close: 2, activate: 2, left: ["Map 1", "Map 2", "Map 4", "Map 5"], active: "Map 2" },
    { name: "the active first", close: 0, activate: 0, left: ["Map 2", "Map 3", "Map 4", "Map 5"], active: "Map 2" },
    { name: "a parked tab", close: 1, activate: 3, left: ["Map 1", "Map 3", "Map 4", "Map 5"], active: "Map 4" },
  ])("closing $name", async ({ close, activate, left, active: expected }) => {
    const t = withTabs(5);
    t.editor.run("activateTab", t.ids[activate]);
    // An edit of the active tab survives closing another tab.
    t.editor.run("addChild");
    const doc = t.editor.store.getState().live.document;
    expect(await t.editor.run("closeTab", t.ids[close])).toBe(true);
    expect(t.titles()).toEqual(left);
    expect(t.active()).toBe(expected);
    if (close !== activate) expect(t.editor.store.getState().live.document).toBe(doc);
  });

  it("closing the only tab shows the home screen; a refused prompt keeps the tab as it was", async () => {
    let answer = false;
    const t = withTabs(1, async () => answer);
    t.editor.run("addChild");
    const live = t.editor.store.getState().live;
    expect(await t.editor.run("closeTab")).toBe(false);
    expect(t.asked).toEqual([t.ids[0]]);
    expect(t.editor.store.getState().live.document).toBe(live.document);
    answer = true;
    expect(await t.editor.run("closeTab")).toBe(true);
    expect(t.ws()).toMatchObject({ screen: "home", tabs: [], activeTabId: null, tabStates: {} });
  });

  it("cycles with wrap-around and only on the editor screen", () => {
    const t = withTabs(3);
    t.editor.run("nextTab");
    expect(t.active()).toBe("Map 1");
    t.editor.run("prevTab");
    t.editor.run("prevTab");
    expect(t.active()).toBe("Map 2");
    t.editor.run("goHome");
    t.editor.run("nextTab");
    expect(t.ws().screen).toBe("home");
    expect(t.active()).toBe("Map 2");
    t.editor.run("resumeWork");
    expect(t.ws().screen).toBe("editor");
  });

  it.each([
    { dragged: 0, target: 2, order: ["Map 2", "Map 3", "Map 1", "Map 4"] },
    { dragged: 3, target: 1, order: ["Map 1", "Map 4", "Map 2", "Map 3"] },
  ])("dragging tab $dragged onto $target", ({ dragged, target, order }) => {
    const t = withTabs(4);
    t.editor.run("moveTab", t.ids[dragged], t.ids[target]);
    expect(t.titles()).toEqual(order);
    expect(t.active()).toBe("Map 4");
  });

  it("switching keeps each tab's document and history, and clicking the active tab resets selection and view", () => {
    const t = withTabs(2);
    t.editor.run("addChild");
    const second = t.editor.store.getState().live;
    t.editor.run("activateTab", t.ids[0]);
    t.editor.run("activateTab", t.ids[1]);
    const back = t.editor.store.getState().live;
    expect(back.document).toBe(second.document);
    expect(back.undoStack).toHaveLength(second.undoStack.length);
    t.editor.run("setZoom", 1.7);
    t.editor.run("activateTab", t.ids[1]);
    t.platform.flushFrames();
    const s = t.editor.store.getState();
    expect(s.view.zoom).toBe(1);
    expect(s.live.selection).toEqual([s.live.document.rootId]);
  });

  it("the active tab's title follows its map's name and the language", () => {
    const t = withTabs(1);
    t.editor.run("updateFile", { fileName: "  " });
    t.editor.run("goHome");
    expect(t.titles()).toEqual(["Untitled Mind Map"]);
  });

  it("closing the window asks about each unsaved tab, showing it, and stops at the first one kept", async () => {
    const answers = [true, false];
    const t = withTabs(3, async () => answers.shift()!);
    t.editor.store.update((s) => ({ ...s, live: { ...s.live, isSaved: true } }));
    t.editor.run("goHome");
    expect(await confirmWindowClose(t.editor)).toBe(false);
    expect(t.asked).toEqual([t.ids[0], t.ids[1]]);
    expect(t.ws().screen).toBe("editor");
    expect(t.active()).toBe("Map 2");
  });
});

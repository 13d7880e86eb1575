// Tabs and the session in the real program: two maps open, one edited with real X input, the
// program killed with SIGKILL and started again on the same data folder: both tabs come back and
// only the edits of the last moments may be missing. Closing the last tab is remembered as the
// home screen. The automatic save writes the file while the user keeps typing.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { HostProcess, screenshotDir, sleep, waitFor, windowId, windowScreenshot } from "./hostProcess";

const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

// What the page writes at most this long after a change (the session's maximum wait, 1.5 s) plus
// a generous allowance for the write itself.
const SESSION_BOUND_MS = 2500;

/** Starts the test build (optionally on another run's folders) and waits for the editor's hooks. */
async function start(runs: HostProcess[], folders?: HostProcess["folders"]): Promise<{ host: HostProcess; win: string }> {
  const host = new HostProcess(undefined, { folders });
  runs.push(host);
  await host.ready();
  await host.hooksReady(".home-screen, .canvas-area .topic");
  const win = await waitFor(() => {
    try {
      return windowId("Nodeloom");
    } catch {
      return undefined;
    }
  });
  xdotool("windowfocus", "--sync", win);
  await sleep(300);
  return { host, win };
}

interface TabsSeen {
  screen: string;
  tabs: string[];
  active: string | null;
  texts: Record<string, string[]>;
  paths: Record<string, string | null>;
}

/** The tabs as the page holds them: titles in order, the active one, each map's topic titles. */
const tabsSeen = (host: HostProcess) =>
  host.evaluate<TabsSeen>(`
    const s = window.nodeloomTest.state();
    const state = (id) => id === s.workspace.activeTabId ? { file: s.live.document, filePath: s.live.filePath } : s.workspace.tabStates[id];
    const texts = {}, paths = {};
    for (const t of s.workspace.tabs) {
      texts[t.title] = Object.values(state(t.id).file.nodes).map((n) => n.text).sort();
      paths[t.title] = state(t.id).filePath;
    }
    return {
      screen: s.workspace.screen,
      tabs: s.workspace.tabs.map((t) => t.title),
      active: s.workspace.tabs.find((t) => t.id === s.workspace.activeTabId)?.title ?? null,
      texts, paths,
    };`);

/** Clicks the root of the active map and types a title over it with real key presses. */
async function typeOverRoot(host: HostProcess, win: string, text: string) {
  const at = await host.evaluate<{ x: number; y: number }>(`
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const s = window.nodeloomTest.state();
    const r = document.querySelector('.topic[data-id="' + s.live.document.rootId + '"]').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  xdotool("mousemove", "--window", win, String(Math.round(at.x)), String(Math.round(at.y)));
  xdotool("click", "1");
  await sleep(150);
  xdotool("type", "--delay", "40", text);
  xdotool("key", "Return");
  await sleep(100);
}

describe("tabs and the session in the nodeloom window", () => {
  const runs: HostProcess[] = [];
  afterEach(async () => {
    for (const run of runs.reverse()) await run.stop();
    runs.length = 0;
  });

  it("after SIGKILL both tabs come back with every edit older than the bound; a closed last tab comes back as the home screen", async () => {
    const first = await start(runs);
    await first.host.evaluate(`
      const t = window.nodeloomTest;
      t.run("updateSettings", { locale: "en" });
      t.run("updateFile", { fileName: "Plans" });
      t.run("addChild");
      // A title of Japanese and emoji among English ones: the session keeps such a block of topics
      // with escapes, which must read back as the same characters.
      t.run("updateNode", t.state().live.primarySelection, { text: "企画 🚀 review" });
      t.run("newTab");
      t.run("updateFile", { fileName: "Notes" });`);
    await typeOverRoot(first.host, first.win, "Kept edit");
    await sleep(SESSION_BOUND_MS);
    // An edit made just before the kill may or may not be written; it decides nothing below.
    await typeOverRoot(first.host, first.win, "Last moment");
    await first.host.kill("SIGKILL");
    await sleep(1000);

    const second = await start(runs, first.host.folders);
    const seen = await tabsSeen(second.host);
    windowScreenshot("Nodeloom", join(screenshotDir, "tabs-after-kill.png"));
    expect(seen.screen).toBe("editor");
    expect(seen.tabs).toEqual(["Plans", "Notes"]);
    expect(seen.active).toBe("Notes");
    expect(seen.texts.Plans).toEqual(["メインテーマ", "企画 🚀 review"].sort());
    expect(["Kept edit", "Last moment"]).toContain(seen.texts.Notes[0]);
    expect(await second.host.evaluate(`return window.nodeloomTest.state().live.undoStack.length`)).toBe(0);

    // The restored Plans tab, brought forward with a click on its tab: both titles drawn as typed.
    const tabAt = await second.host.evaluate<{ x: number; y: number }>(`
      const tab = [...document.querySelectorAll(".tab")].find((el) => el.textContent.includes("Plans"));
      const r = tab.getBoundingClientRect();
      return { x: r.left + r.width / 3, y: r.top + r.height / 2 };`);
    xdotool("mousemove", "--window", second.win, String(Math.round(tabAt.x)), String(Math.round(tabAt.y)));
    xdotool("click", "1");
    await waitFor(async () => (await tabsSeen(second.host)).active === "Plans", 5000);
    expect(await second.host.evaluate<string[]>(`return [...document.querySelectorAll(".canvas-area .topic")].map((el) => el.textContent).sort()`))
      .toEqual(["メインテーマ", "企画 🚀 review"].sort());
    await sleep(300);
    windowScreenshot("Nodeloom", join(screenshotDir, "tabs-restored-japanese.png"));

    // Close both tabs with the strip's close buttons; each is unsaved, so the prompt asks and
    // the user discards. Then close the window the ordinary way.
    const clickOn = async (selector: string) => {
      const at = await second.host.evaluate<{ x: number; y: number }>(`
        for (let i = 0; i < 50 && !document.querySelector(${JSON.stringify(selector)}); i++) await new Promise((r) => setTimeout(r, 50));
        const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
      xdotool("mousemove", "--window", second.win, String(Math.round(at.x)), String(Math.round(at.y)));
      xdotool("click", "1");
      await sleep(300);
    };
    for (let i = 0; i < 2; i++) {
      await clickOn(".tab.active .tab-close");
      if (i === 0) windowScreenshot("Nodeloom", join(screenshotDir, "tabs-close-prompt.png"));
      await clickOn('.unsaved-prompt [data-choice="discard"]');
    }
    expect((await tabsSeen(second.host)).screen).toBe("home");
    second.host.close();
    await second.host.exited;
    await sleep(1000);

    const third = await start(runs, first.host.folders);
    const home = await tabsSeen(third.host);
    windowScreenshot("Nodeloom", join(screenshotDir, "tabs-home-after-close.png"));
    expect(home).toMatchObject({ screen: "home", tabs: [] });
    expect(await third.host.evaluate(`return !!document.querySelector(".home-screen .home-create")`)).toBe(true);
  });

  it("the automatic save writes the file after the interval while the user keeps typing", async () => {
    const run = await start(runs);
    const path = join(run.host.folders.documents, "busy.nloom");
    // A map with a file: saved once through the save dialog, then edited without pause.
    await run.host.evaluate(`
      const t = window.nodeloomTest;
      t.run("updateSettings", { locale: "en", autoSaveIntervalSeconds: 3 });
      t.run("updateFile", { fileName: "Busy" });`);
    run.host.answerSaveDialog(path);
    expect(await run.host.evaluate(`return await window.nodeloomTest.run("save")`)).toBe(true);
    const savedAt = statSync(path).mtimeMs;
    const started = Date.now();
    // About six seconds of typing into new topics, a key every 40 ms.
    const written: number[] = [];
    for (let round = 0; round < 6; round++) {
      const at = await run.host.evaluate<{ x: number; y: number }>(`
        const t = window.nodeloomTest;
        t.run("select", [t.state().live.document.rootId]);
        t.run("addChild");
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const r = document.querySelector('.topic[data-id="' + t.state().live.primarySelection + '"]').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
      xdotool("mousemove", "--window", run.win, String(Math.round(at.x)), String(Math.round(at.y)));
      xdotool("click", "1");
      xdotool("type", "--delay", "40", `topic ${round} typed without pause`);
      xdotool("key", "Return");
      if (existsSync(path) && statSync(path).mtimeMs > savedAt && written.length === 0) written.push(Date.now() - started);
    }
    const text = readFileSync(path, "utf8");
    windowScreenshot("Nodeloom", join(screenshotDir, "tabs-autosave.png"));
    expect(written.length).toBe(1);
    // Written within the interval and a little more, in the middle of the typing.
    expect(written[0]).toBeLessThan(5000);
    expect(text).toContain("typed without pause");
  });
});

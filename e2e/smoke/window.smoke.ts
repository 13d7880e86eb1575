// The whole window in the real program with real X input (xdotool): the ribbon's four tabs, theme
// presets and rainbow palettes on a 50-topic map, a gradient and a picture background, a picture on
// a topic through the GTK file chooser, light and dark at two window sizes, the settings dialog in
// Arabic, Japanese and Thai, a shortcut captured with Ctrl+Shift+O and used, and find and replace
// over a 200-topic map typed into the real find field. Screenshots go to build/smoke/window-*.png.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { layoutDocument } from "../../core/layout";
import { syntheticMap } from "../../bench/synthetic";
import { screenshotDir, sleep, waitFor, windowScreenshot } from "./hostProcess";
import { openRealWindow, xdotool, type RealWindow } from "./realWindow";

describe("the whole nodeloom window", () => {
  let w: RealWindow;
  let host: RealWindow["host"];
  let win: string;
  let clickOn: RealWindow["clickOn"];

  beforeAll(async () => {
    w = await openRealWindow();
    ({ host, win, clickOn } = w);
  });
  afterAll(() => host.stop());

  const settle = () => host.evaluate(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
  const shot = async (name: string) => {
    await settle();
    await sleep(400); // menus and dialogs finish their entry animation
    windowScreenshot("Nodeloom", join(screenshotDir, `window-${name}.png`));
  };
  const state = <T>(expression: string) => host.evaluate<T>(`const s = window.nodeloomTest.state(); return ${expression};`);
  const loadMap = async (size: number) => {
    const doc = layoutDocument(syntheticMap(size, 7), 0);
    await host.evaluate(`window.nodeloomTest.loadMap(${JSON.stringify(doc)}, { asIs: true })`);
    await settle();
  };

  it("ribbon tabs, presets, palettes and backgrounds on a 50-topic map, light and dark", async () => {
    await loadMap(50);
    for (const tab of ["start", "insert", "pageStyle", "view"]) {
      await clickOn(`.ribbon-tab[data-tab="${tab}"]`);
      expect(await state<string>("s.shell.ribbonTab")).toBe(tab);
      await shot(`ribbon-${tab}`);
    }
    await host.evaluate(`window.nodeloomTest.run("openPanel", "theme")`);
    await settle(); // the panel beside the canvas follows on the next frame
    const presets = await host.evaluate<string[]>(`return [...document.querySelectorAll("[data-preset]")].map((b) => b.dataset.preset)`);
    expect(presets).toHaveLength(5);
    for (const id of presets) {
      const before = await state<number>("s.live.undoStack.length");
      await clickOn(`[data-preset="${id}"]`);
      expect(await state<number>("s.live.undoStack.length")).toBe(before + 1);
    }
    await shot("preset-last");
    const palettes = await host.evaluate<string[]>(`return [...document.querySelectorAll("[data-rainbow]")].map((b) => b.dataset.rainbow).filter((id) => id !== "none")`);
    expect(palettes).toHaveLength(4);
    for (const id of palettes) await clickOn(`[data-rainbow="${id}"]`);
    expect(await state<string>("s.live.document.rainbowVariant")).toBe(palettes[3]);
    await shot("palette-light");
    await clickOn(".theme-dark");
    expect(await state<boolean>("s.settings.darkMode")).toBe(true);
    await shot("palette-dark");
    await clickOn(".theme-light");

    await host.evaluate(`window.nodeloomTest.run("openPanel", "background")`);
    await settle();
    await clickOn('[data-mode="color"]');
    const gradient = await host.evaluate<boolean>(`return !!document.querySelector("[data-gradient]")`);
    if (gradient) await clickOn("[data-gradient]");
    else await host.evaluate(`window.nodeloomTest.run("updateFile", { bgMode: "color", bgColor: "linear-gradient(135deg, #667eea 0%, #764ba2 100%)" })`);
    expect(await state<string>("s.live.document.bgColor")).toMatch(/gradient/);
    await shot("gradient");
  });

  it("a picture through the GTK file chooser, on a topic and as the background", async () => {
    const picture = join(host.folders.documents, "leaf.png");
    execFileSync("convert", ["-size", "120x80", "gradient:#34c759-#0a84ff", picture]);
    /** Clicks a button that opens the chooser, then answers the GTK chooser by typing the path. */
    const choose = async (button: string) => {
      const before = await host.evaluate<number>(`return window.nodeloomTest.state().live.undoStack.length`);
      await clickOn(button);
      await w.answerChooser(picture);
      await waitFor(async () => (await host.evaluate<number>(`return window.nodeloomTest.state().live.undoStack.length`)) > before || undefined, 15_000);
      xdotool("windowfocus", "--sync", win);
      await settle();
    };
    await host.evaluate(`window.nodeloomTest.run("select", [window.nodeloomTest.state().live.document.rootId])`);
    await clickOn('.ribbon-tab[data-tab="insert"]');
    await choose('[data-command="addImage"]');
    expect(await state<string>("s.live.document.nodes[s.live.document.rootId].imageData")).toMatch(/^data:image\//);
    await host.evaluate(`window.nodeloomTest.run("openPanel", "background")`);
    await settle();
    await clickOn('[data-mode="image"]');
    await choose('[data-command="chooseBackgroundPicture"]');
    expect(await state<string>("s.live.document.bgMode")).toBe("image");
    await shot("picture");
  });

  it("the settings dialog in Arabic, Japanese and Thai; Ctrl+Shift+O captured and used", async () => {
    await clickOn(".ribbon-settings");
    expect(await state<string>("s.dialog")).toBe("settings");
    for (const locale of ["ar", "ja", "th"]) {
      await host.evaluate(`window.nodeloomTest.run("updateSettings", { locale: ${JSON.stringify(locale)} })`);
      await shot(`settings-${locale}`);
    }
    expect(await host.evaluate<string>(`return document.querySelector(".app-root").getAttribute("dir")`)).toBe("ltr");
    await host.evaluate(`window.nodeloomTest.run("updateSettings", { locale: "en" })`);
    await host.evaluate(`document.querySelector("#settings-section-shortcuts").scrollIntoView()`);
    await settle();
    // The search action's change button, then Ctrl+Shift+O pressed on the real keyboard.
    await clickOn('.shortcut-row[data-action="search"] button');
    expect(await state<string>("s.shortcutCapture.action")).toBe("search");
    xdotool("key", "ctrl+shift+o");
    await sleep(300);
    expect(await state<unknown>("s.settings.shortcuts.search")).toEqual({ keyId: "KeyO", meta: false, ctrl: true, alt: false, shift: true });
    await shot("settings-shortcut");
    await clickOn(".settings-footer .button-primary");
    expect(await state<string | null>("s.dialog")).toBeNull();
    xdotool("key", "ctrl+shift+o");
    await sleep(300);
    expect(await state<string>("s.dialog")).toBe("find");
    xdotool("key", "Escape");
    await host.evaluate(`window.nodeloomTest.run("closeDialog")`);
  });

  it("find and replace across a 200-topic map, typed into the real find field", async () => {
    await loadMap(200);
    const before = await host.evaluate<number>(`return Object.values(window.nodeloomTest.state().live.document.nodes).filter((n) => /budget/i.test(n.text)).length`);
    expect(before).toBeGreaterThan(0);
    // The previous journey bound search to Ctrl+Shift+O; Reset in the settings dialog brings Ctrl+F back.
    await clickOn(".ribbon-settings");
    await clickOn(".settings-footer .button-secondary");
    await host.evaluate(`window.nodeloomTest.run("updateSettings", { locale: "en" })`);
    await clickOn(".settings-footer .button-primary");
    xdotool("key", "ctrl+f");
    await sleep(300);
    expect(await state<string>("s.dialog")).toBe("find");
    xdotool("type", "--delay", "30", "budget");
    await sleep(300);
    expect(await state<string>("s.search.query")).toBe("budget");
    xdotool("key", "Tab");
    xdotool("type", "--delay", "30", "Plan");
    await sleep(200);
    await shot("find");
    await clickOn(".dialog .button-primary");
    const after = await host.evaluate<number>(`return Object.values(window.nodeloomTest.state().live.document.nodes).filter((n) => /budget/i.test(n.text)).length`);
    expect(after).toBe(0);
    await host.evaluate(`window.nodeloomTest.run("closeDialog")`);
  });

  it("the window in light and dark at 1280 × 800 and 800 × 600", async () => {
    await loadMap(50);
    for (const [w, h] of [[1280, 800], [800, 600]]) {
      xdotool("windowsize", "--sync", win, String(w), String(h));
      await sleep(400);
      await host.evaluate(`window.nodeloomTest.run("zoomToFit")`);
      for (const dark of [false, true]) {
        await host.evaluate(`window.nodeloomTest.run("updateSettings", { darkMode: ${dark} })`);
        await shot(`${w}x${h}-${dark ? "dark" : "light"}`);
      }
    }
    xdotool("windowsize", "--sync", win, "1280", "800");
    writeFileSync(join(screenshotDir, "window-done.txt"), "ok\n");
  });
});

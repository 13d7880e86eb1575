// Tabs, the home screen and the session record in Chromium: three maps made through the tab
// strip, edited, reordered by dragging, then the page reloaded as a new start of the editor.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { trackErrors } from "./harness";
import { shots, journeyBrowser, frames } from "./journey";


const session = journeyBrowser();

const run = (page: Page, id: string, ...args: unknown[]) =>
  page.evaluate(([i, a]) => (window as any).nodeloomTest.run(i, ...(a as unknown[])), [id, args] as const);

/** What a restart must bring back: the tabs, the active one, its selection and view. */
const workspace = (page: Page) =>
  page.evaluate(() => {
    const s = (window as any).nodeloomTest.state();
    return {
      screen: s.workspace.screen,
      tabs: s.workspace.tabs.map((t: { title: string }) => t.title),
      active: s.workspace.tabs.find((t: { id: string }) => t.id === s.workspace.activeTabId)?.title ?? null,
      topics: Object.keys(s.live.document.nodes).length,
      selection: s.live.selection.map((id: string) => s.live.document.nodes[id].text),
      view: s.view,
    };
  });

describe("tabs and the session", () => {
  it("three maps made in the tab strip come back after a reload with their order, selection and view", async () => {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const errors = trackErrors(page);
    await page.goto(session.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
    await run(page, "updateSettings", { locale: "en" });

    // The first tab exists at a first start; two more come from the strip's "+".
    for (let i = 1; i <= 3; i++) {
      if (i > 1) await page.click(".tab-bar-new");
      await run(page, "updateFile", { fileName: `Map ${i}` });
      for (let k = 0; k < i; k++) {
        await run(page, "select", [await page.evaluate(() => (window as any).nodeloomTest.state().live.document.rootId)]);
        await run(page, "addChild");
      }
    }
    await expect.poll(() => page.locator(".tab .tab-title").allTextContents()).toEqual(["Map 1", "Map 2", "Map 3"]);

    // Drag the first tab onto the third: order 2, 3, 1. Then activate "Map 2", pick a topic, zoom.
    await page.locator(".tab", { hasText: "Map 1" }).dragTo(page.locator(".tab", { hasText: "Map 3" }));
    await expect.poll(() => page.locator(".tab .tab-title").allTextContents()).toEqual(["Map 2", "Map 3", "Map 1"]);
    await page.locator(".tab", { hasText: "Map 2" }).click();
    await frames(page);
    await run(page, "select", [await page.evaluate(() => Object.keys((window as any).nodeloomTest.state().live.document.nodes)[1])]);
    await run(page, "setZoom", 1.4);
    await run(page, "pan", 37, -21);
    await frames(page);
    const before = await workspace(page);
    expect(before).toMatchObject({ screen: "editor", active: "Map 2", topics: 3, tabs: ["Map 2", "Map 3", "Map 1"] });
    await page.screenshot({ path: join(shots, "tabs-strip.png") });

    // What the host awaits before the window closes; a reload after it is a new start.
    await page.evaluate(() => (window as any).nodeloomBeforeClose());
    await page.reload();
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
    await frames(page);
    expect(await workspace(page)).toEqual(before);
    await expect.poll(() => page.locator(".tab.active .tab-title").textContent()).toBe("Map 2");

    // Home: the list shows every tab with its badge; closing all tabs is remembered.
    await page.click(".tab-bar-home");
    await expect.poll(() => page.locator(".home-tab .home-tab-title").allTextContents()).toEqual(["Map 2", "Map 3", "Map 1"]);
    expect(await page.locator(".home-tab .badge").allTextContents()).toEqual(["Unsaved", "Unsaved", "Unsaved"]);
    await page.screenshot({ path: join(shots, "tabs-home.png") });
    await page.locator(".home-tab", { hasText: "Map 3" }).click();
    // Each map is unsaved: closing asks, and the user discards.
    for (let i = 0; i < 3; i++) {
      await page.locator(".tab.active .tab-close").click();
      await page.locator('.unsaved-prompt [data-choice="discard"]').click();
    }
    await page.waitForSelector(".home-screen");
    await page.evaluate(() => (window as any).nodeloomBeforeClose());
    await page.reload();
    await page.waitForFunction(() => "nodeloomTest" in window);
    await frames(page);
    expect(await workspace(page)).toMatchObject({ screen: "home", tabs: [] });
    expect(await page.locator(".home-tabs").count()).toBe(0);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("the strip on the left collapses to its toggle and the choice survives a reload", async () => {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await page.goto(session.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
    await run(page, "updateSettings", { locale: "en", tabBarPosition: "left", darkMode: true });
    await page.click(".tab-bar-new");
    await page.click(".tab-bar-new");
    await page.screenshot({ path: join(shots, "tabs-left-dark.png") });
    await page.click(".tab-bar-toggle");
    expect(await page.locator(".tab-bar button, .tab-bar .tab").count()).toBe(1);
    expect((await page.locator(".tab-bar").boundingBox())!.width).toBe(26);
    await page.evaluate(() => (window as any).nodeloomBeforeClose());
    await page.reload();
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".tab-bar"));
    expect(await page.locator(".tab-bar.collapsed").count()).toBe(1);
    await page.click(".tab-bar-toggle");
    expect(await page.locator(".tab").count()).toBe(3);
    await context.close();
  });

  it("Restore Latest in the settings asks first, and the map comes back from its backup unsaved", async () => {
    const context = await session.browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const errors = trackErrors(page);
    await page.goto(session.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
    await run(page, "updateSettings", { locale: "en" });
    // A backup of the map with one child, then two more children.
    await run(page, "addChild");
    await page.evaluate(() => {
      const t = (window as any).nodeloomTest;
      const s = t.state();
      t.editor.backups.add(s.workspace.activeTabId, s.live, Date.now(), 20);
    });
    await run(page, "select", [await page.evaluate(() => (window as any).nodeloomTest.state().live.document.rootId)]);
    await run(page, "addChild");
    await run(page, "addChild");
    const count = () => page.evaluate(() => Object.keys((window as any).nodeloomTest.state().live.document.nodes).length);
    expect(await count()).toBe(4);
    await run(page, "openSettings");
    await page.getByRole("button", { name: "Restore Latest" }).click();
    await page.waitForSelector(".restore-prompt");
    await page.screenshot({ path: join(shots, "tabs-restore-prompt.png") });
    expect(await count()).toBe(4);
    await page.locator('.restore-prompt [data-choice="restore"]').click();
    await expect.poll(count).toBe(2);
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().live.isSaved)).toBe(false);
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().workspace.backupCount)).toBe(2);
    expect(errors).toEqual([]);
    await context.close();
  });
});

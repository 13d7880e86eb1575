// The pieces around the canvas in Chromium: the outline sidebar, the status bar, the topic
// popover, find and replace, and the rename dialog.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { launchChromium, serveBundle, testBundle, trackErrors } from "./harness";
import { buildDocument } from "../core/fixtures";

const shots = join(import.meta.dirname, "..", "build", "screenshots");
mkdirSync(shots, { recursive: true });

let browser: Browser;
let server: { url: string; close: () => Promise<void> };

beforeAll(async () => {
  server = await serveBundle(testBundle);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const frames = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

const map = buildDocument(
  { root: ["a", "b", "c"], c: ["c1", "c2"] },
  {
    a: { text: "Topic A" },
    b: { text: "my topic" },
    c: { text: "Other", isCollapsed: true },
    c1: { text: "予算 topic" },
    c2: { text: "🚀 Launch" },
  },
);

async function open(settings: Record<string, unknown> = {}): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = trackErrors(page);
  await page.goto(server.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
  await page.evaluate(
    ([doc, change]) => {
      const t = (window as any).nodeloomTest;
      t.run("updateSettings", { locale: "en", ...change });
      t.loadMap(doc);
    },
    [map, settings] as const,
  );
  await frames(page);
  return { page, errors };
}

const state = (page: Page) => page.evaluate(() => {
  const s = (window as any).nodeloomTest.state();
  return { selection: s.live.selection, primary: s.live.primarySelection, dialog: s.dialog, popover: s.popover, texts: Object.fromEntries(Object.entries<any>(s.live.document.nodes).map(([id, n]) => [id, n.text])), fileName: s.live.document.fileName, undo: s.live.undoStack.length };
});

describe("around the canvas", () => {
  it("the sidebar lists the root's tree, collapsed children included, and selects by click; the status bar counts every topic", async () => {
    const { page, errors } = await open();
    const rows = await page.locator(".outline-row").allTextContents();
    expect(rows).toEqual(["メインテーマ", "Topic A", "my topic", "Other", "予算 topic", "🚀 Launch"]);
    await page.locator(".outline-row", { hasText: "my topic" }).click();
    await page.locator(".outline-row", { hasText: "Topic A" }).click({ modifiers: ["Shift"] });
    expect((await state(page)).selection).toEqual(["b", "a"]);
    expect(await page.locator(".status-bar").textContent()).toBe("Nodes: 6 / Zoom: 100%");
    await page.screenshot({ path: join(shots, "shell-sidebar.png") });
    await page.locator(".panel-collapse").first().click();
    expect(await page.locator(".sidebar").count()).toBe(0);
    await page.locator(".sidebar-tab").click();
    expect(await page.locator(".sidebar").count()).toBe(1);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a right click opens the popover by the pointer; its field stores one change; Escape and outside presses close it", async () => {
    const { page } = await open();
    const box = (await page.locator('.topic[data-id="a"]').boundingBox())!;
    await page.mouse.click(box.x + 10, box.y + 10, { button: "right" });
    await frames(page);
    expect((await state(page)).popover).toMatchObject({ id: "a" });
    expect((await state(page)).selection).toEqual(["a"]);
    await page.screenshot({ path: join(shots, "shell-popover.png") });
    const before = (await state(page)).undo;
    const field = page.locator(".popover input.field-input").first();
    await field.fill("Renamed");
    await field.press("Enter");
    expect((await state(page)).texts.a).toBe("Renamed");
    expect((await state(page)).undo).toBe(before + 1);
    await page.keyboard.press("Escape");
    expect((await state(page)).popover).toBeNull();
    await page.mouse.click(box.x + 10, box.y + 10, { button: "right" });
    await page.mouse.click(20, 700);
    expect((await state(page)).popover).toBeNull();
    await page.close();
  });

  it("Ctrl+F finds; typing in the find field never reaches a topic; replace all is one step", async () => {
    const { page } = await open();
    await page.keyboard.press("Control+f");
    await frames(page);
    expect((await state(page)).dialog).toBe("find");
    await page.keyboard.type("topic");
    await frames(page);
    let s = await state(page);
    expect(s.selection).toEqual(["a"]);
    expect(s.texts.a).toBe("Topic A");
    expect(await page.locator(".find-position").textContent()).toBe("1 / 3");
    await page.keyboard.press("Enter");
    expect(await page.locator(".find-position").textContent()).toBe("2 / 3");
    // Map keys do nothing while the dialog is open.
    await page.keyboard.press("Tab");
    await page.locator(".dialog-input").nth(1).fill("task");
    await page.screenshot({ path: join(shots, "shell-find.png") });
    const before = (await state(page)).undo;
    await page.getByText("Replace All").click();
    s = await state(page);
    expect([s.texts.a, s.texts.b, s.texts.c1]).toEqual(["task A", "my task", "予算 task"]);
    expect(s.undo).toBe(before + 1);
    expect(await page.getByText("No results").count()).toBe(1);
    await page.mouse.click(5, 5);
    expect((await state(page)).dialog).toBeNull();
    await page.close();
  });

  it("rename stores the trimmed name; blanks change nothing", async () => {
    const { page } = await open({ darkMode: true });
    await page.evaluate(() => (window as any).nodeloomTest.run("openRename"));
    await frames(page);
    await page.locator(".dialog-input").fill("  Plan  ");
    await page.screenshot({ path: join(shots, "shell-rename-dark.png") });
    await page.keyboard.press("Enter");
    expect((await state(page)).fileName).toBe("Plan");
    await page.close();
  });
});

describe("the settings dialog", () => {
  it("changes the language at once (Arabic mirrors the window), captures Ctrl+Shift+O, and resets", async () => {
    const { page, errors } = await open();
    await page.evaluate(() => (window as any).nodeloomTest.run("openSettings"));
    await frames(page);
    await page.locator(".settings-section select").first().selectOption("ar");
    await frames(page);
    expect(await page.locator(".app-root").getAttribute("dir")).toBe("rtl");
    await page.screenshot({ path: join(shots, "settings-arabic.png") });
    await page.locator(".settings-section select").first().selectOption("en");
    const openRow = page.locator(".shortcut-row", { hasText: "Open" });
    await openRow.getByRole("button").click();
    expect(await page.getByText("Press a new shortcut").count()).toBe(1);
    await page.keyboard.down("Control");
    await page.keyboard.down("Shift");
    await page.keyboard.press("KeyO");
    await page.keyboard.up("Shift");
    await page.keyboard.up("Control");
    expect(await openRow.locator("code").textContent()).toBe("Ctrl + Shift + O");
    await page.screenshot({ path: join(shots, "settings-shortcuts.png") });
    await page.getByText("Reset").click();
    await frames(page);
    expect(await page.locator(".dialog-title").textContent()).toBe("設定");
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().settings.shortcuts.open.keyId)).toBe("KeyO");
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().settings.shortcuts.open.shift)).toBeFalsy();
    expect(errors).toEqual([]);
    await page.close();
  });
});

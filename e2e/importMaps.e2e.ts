// Journeys in Chromium: a file of each format imported with the page's own XML parser (the web
// view's DOMParser), drawn, and fitted to the window.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser } from "playwright-core";
import { launchChromium, serveBundle, testBundle, trackErrors } from "./harness";
import { FREEMIND_FIXTURE, OPML_FIXTURE, XMIND_FIXTURE, XMIND_XML_FIXTURE } from "../core/importers/importFixtures";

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

const base64 = (data: string | Uint8Array) => Buffer.from(data).toString("base64");

describe("importing maps of other programs", () => {
  it.each([
    { name: "trip.opml", data: () => OPML_FIXTURE, maps: ["Trip plan"], titles: ["Trip", "Travel", "Train & bus", "Site", "日本語"] },
    { name: "project.mm", data: () => FREEMIND_FIXTURE, maps: ["project"], titles: ["Project", "Rich title\nsecond line", "Plain", "Left idea"] },
    { name: "plan.xmind", data: XMIND_FIXTURE, maps: ["plan", "plan - Second"], titles: ["Centre", "Alpha", "Beta", "Loose", "Loose child"] },
    { name: "old.xmind", data: XMIND_XML_FIXTURE, maps: ["old"], titles: ["Old centre", "Old alpha", "Old beta", "Old loose"] },
  ])("$name is drawn and fits the window", async ({ name, data, maps, titles }) => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const errors = trackErrors(page);
    await page.goto(server.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
    const answer = await page.evaluate(([n, b]) => (window as any).nodeloomTest.importFile(n, b), [name, base64(data())] as const);
    expect(answer).toEqual(maps);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.evaluate(() => (window as any).nodeloomTest.run("zoomToFit"));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

    // Every expected title is drawn, inside the canvas area.
    const drawn = await page.evaluate(() => {
      const area = document.querySelector(".canvas-area")!.getBoundingClientRect();
      return [...document.querySelectorAll<HTMLElement>("[data-id]")].map((el) => {
        const box = el.getBoundingClientRect();
        return { text: el.innerText, inside: box.left >= area.left && box.right <= area.right && box.top >= area.top && box.bottom <= area.bottom };
      });
    });
    for (const title of titles) {
      const found = drawn.find((d) => d.text.includes(title));
      expect(found, title).toBeDefined();
      expect(found!.inside, title).toBe(true);
    }
    await page.screenshot({ path: join(shots, `import-${name.replace(/\W/g, "-")}.png`) });
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a malformed file is refused with a message naming it and the map stays as it was", async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
    const before = await page.evaluate(() => (window as any).nodeloomTest.state().live.document);
    const answer = await page.evaluate(([b]) => (window as any).nodeloomTest.importFile("bad.mm", b), [base64("<map><node TEXT='x'></map>")] as const);
    expect(answer).toMatch(/^Cannot import "bad\.mm": the file is not well-formed XML/);
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().live.document)).toEqual(before);
    await page.close();
  });
});

// Maps in and out of the editor in Chromium, with a stand-in for the host's two services: save,
// save as, a failed write (notice and download), open and import through the real file chooser
// behind the unsaved-changes prompt, and every export, each file checked.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { trackErrors } from "./harness";
import { shots, journeyBrowser } from "./journey";


const session = journeyBrowser();

// The stand-in host: the save dialog answers from a queue, writes land in a table of files or
// fail when told to.
const standInHost = () => {
  const w = window as any;
  w.hostFiles = {};
  w.dialogAnswers = [];
  w.failWrites = false;
  w.nodeloomHost = {
    chooseSavePath: async () => w.dialogAnswers.shift() ?? null,
    writeTextToFile: async (path: string, text: string) => {
      if (w.failWrites) throw new Error(`Failed to write ${path}: Permission denied`);
      w.hostFiles[path] = text;
      return "written";
    },
  };
};

async function start(): Promise<{ page: Page; errors: string[] }> {
  const page = await session.browser.newPage({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  const errors = trackErrors(page);
  await page.addInitScript(standInHost);
  await page.goto(session.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
  await page.evaluate(() => (window as any).nodeloomTest.run("updateSettings", { locale: "en" }));
  return { page, errors };
}

const run = (page: Page, id: string, ...args: unknown[]) =>
  page.evaluate(([id, args]) => (window as any).nodeloomTest.run(id, ...(args as unknown[])), [id, args] as const);
const live = (page: Page) =>
  page.evaluate(() => {
    const l = (window as any).nodeloomTest.state().live;
    return { isSaved: l.isSaved, filePath: l.filePath, fileName: l.document.fileName, root: l.document.nodes[l.document.rootId]?.text, undo: l.undoStack.length };
  });

/**
 * Runs a command from a real click, as the ribbon will: the web view opens a file chooser only
 * close to a user gesture.
 */
async function clickToRun(page: Page, id: string): Promise<void> {
  await page.evaluate((id) => {
    const button = document.createElement("button");
    button.id = "run-command";
    button.textContent = id;
    button.style.cssText = "position:fixed;left:4px;top:4px;z-index:2000";
    button.onclick = () => {
      button.remove();
      void (window as any).nodeloomTest.run(id);
    };
    document.body.append(button);
  }, id);
  await page.click("#run-command");
}

async function download(page: Page, action: () => Promise<unknown>): Promise<{ name: string; bytes: Buffer }> {
  const [dl] = await Promise.all([page.waitForEvent("download"), action()]);
  const path = await dl.path();
  return { name: dl.suggestedFilename(), bytes: readFileSync(path!) };
}

describe("saving through the host", () => {
  it("saves, saves again to the same file, saves as, and survives a failed write", async () => {
    const { page, errors } = await start();
    await run(page, "addChild");
    await page.evaluate(() => (window as any).dialogAnswers.push("/home/u/Documents/plan.nloom"));
    expect(await run(page, "save")).toBe(true);
    expect(await live(page)).toMatchObject({ isSaved: true, filePath: "/home/u/Documents/plan.nloom", fileName: "plan" });

    await run(page, "addChild");
    expect((await live(page)).isSaved).toBe(false);
    expect(await run(page, "save")).toBe(true);
    const files = await page.evaluate(() => (window as any).hostFiles);
    expect(Object.keys(files)).toEqual(["/home/u/Documents/plan.nloom"]);
    expect(Object.keys(JSON.parse(files["/home/u/Documents/plan.nloom"]).nodes)).toHaveLength(3);

    await page.evaluate(() => (window as any).dialogAnswers.push("/home/u/Documents/copy.nloom"));
    expect(await run(page, "saveAs")).toBe(true);
    expect(await live(page)).toMatchObject({ filePath: "/home/u/Documents/copy.nloom", fileName: "copy" });

    // The folder turns read-only: the tab stays unsaved, the map comes as a download, a notice says so.
    await run(page, "addChild");
    await page.evaluate(() => ((window as any).failWrites = true));
    const fallback = await download(page, () => run(page, "save"));
    expect(fallback.name).toBe("copy.nloom");
    expect(JSON.parse(fallback.bytes.toString("utf8")).fileName).toBe("copy");
    expect((await live(page)).isSaved).toBe(false);
    const notice = await page.locator(".notice-saveFailed .notice-text").textContent();
    expect(notice).toContain("/home/u/Documents/copy.nloom");
    expect(notice).toContain('"copy.nloom"');
    await page.screenshot({ path: join(shots, "files-save-failed.png") });
    await page.click(".notice-close");
    expect(await page.locator(".notice").count()).toBe(0);
    expect(errors.filter((e) => !e.startsWith("Failed to save"))).toEqual([]);
    await page.close();
  });
});

describe("opening and importing", () => {
  it("asks about unsaved changes, opens the chooser from the prompt's button and loads the file", async () => {
    const { page, errors } = await start();
    await run(page, "addChild");
    const file = join(shots, "opened.nloom");
    const map = JSON.parse(await page.evaluate(() => JSON.stringify((window as any).nodeloomTest.state().live.document)));
    map.nodes[map.rootId].text = "From disk";
    map.fileName = "";
    writeFileSync(file, JSON.stringify(map));

    await clickToRun(page, "open");
    await page.waitForSelector('[data-dialog="unsavedPrompt"]');
    await page.screenshot({ path: join(shots, "files-unsaved-prompt.png") });
    // Map keys do nothing while the prompt is open.
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => Object.keys((window as any).nodeloomTest.state().live.document.nodes).length)).toBe(2);
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click('[data-choice="discard"]')]);
    await chooser.setFiles(file);
    await page.waitForFunction(() => (window as any).nodeloomTest.state().live.undoStack.length === 0);
    expect(await live(page)).toMatchObject({ isSaved: true, filePath: null, fileName: "opened", root: "From disk" });

    // Import of Markdown; a file of the wrong kind is refused with a notice, the map unchanged.
    const md = join(shots, "imported.md");
    writeFileSync(md, `---\nnodeloom: ${JSON.stringify({ ...map, fileName: "Imported" })}\n---\n\n# Imported\n`);
    const [importChooser] = await Promise.all([page.waitForEvent("filechooser"), clickToRun(page, "importFile")]);
    await importChooser.setFiles(md);
    await page.waitForFunction(() => (window as any).nodeloomTest.state().live.document.fileName === "Imported");
    const png = join(shots, "not-a-map.png");
    writeFileSync(png, Buffer.from([0x89, 0x50, 0x4e, 0x47]));
    const [wrong] = await Promise.all([page.waitForEvent("filechooser"), clickToRun(page, "open")]);
    await wrong.setFiles(png);
    await page.waitForSelector(".notice-wrongKind");
    expect((await live(page)).fileName).toBe("Imported");
    expect(errors.filter((e) => !e.includes("not a kind of file"))).toEqual([]);
    await page.close();
  });
});

/** The width and height in a PNG's header. */
const pngSize = (b: Buffer) => ({ width: b.readUInt32BE(16), height: b.readUInt32BE(20) });
/** The width and height in a JPEG's first start-of-frame segment. */
function jpegSize(b: Buffer): { width: number; height: number } {
  for (let i = 2; i < b.length; ) {
    const marker = b[i + 1];
    const length = b.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xc3) return { height: b.readUInt16BE(i + 5), width: b.readUInt16BE(i + 7) };
    i += 2 + length;
  }
  throw new Error("no frame");
}

describe("exports", () => {
  it("writes every format under the map's name, the pictures at the chosen scale", async () => {
    const { page, errors } = await start();
    await run(page, "updateSettings", { exportImageScale: 3 });
    await run(page, "addChild");
    await run(page, "select", ["root"]);
    await run(page, "addChild");
    await page.evaluate(() => {
      const t = (window as any).nodeloomTest;
      const ids = Object.keys(t.state().live.document.nodes).filter((id) => id !== "root");
      t.run("select", ids);
      t.run("addRelationship");
      t.run("updateFile", { fileName: "Trip & plan" });
      // The cross-link takes a colour of its own, as the format panel would give it.
      t.patch((s: any) => {
        const doc = s.live.document;
        return { live: { ...s.live, document: { ...doc, relationships: [{ ...doc.relationships[0], color: 0xffe53935 }] } } };
      });
    });
    const svg = await download(page, () => run(page, "exportSvg"));
    expect(svg.name).toBe("Trip & plan.svg");
    const svgText = svg.bytes.toString("utf8");
    const { width: w, height: h, parses } = await page.evaluate((text) => {
      const doc = new DOMParser().parseFromString(text, "image/svg+xml");
      const root = doc.documentElement;
      return { width: Number(root.getAttribute("width")), height: Number(root.getAttribute("height")), parses: doc.querySelector("parsererror") === null };
    }, svgText);
    expect(parses).toBe(true);
    expect(svgText).toContain('fill="#e53935"/></marker>');

    const png = await download(page, () => run(page, "exportPng"));
    expect(png.name).toBe("Trip & plan.png");
    expect(pngSize(png.bytes)).toEqual({ width: Math.ceil(w * 3), height: Math.ceil(h * 3) });
    writeFileSync(join(shots, "export.png"), png.bytes);

    const jpeg = await download(page, () => run(page, "exportJpeg"));
    expect(jpeg.name).toBe("Trip & plan.jpg");
    expect(jpegSize(jpeg.bytes)).toEqual({ width: Math.ceil(w * 3), height: Math.ceil(h * 3) });
    writeFileSync(join(shots, "export.jpg"), jpeg.bytes);
    // The last column is the map's background, not a grey seam.
    const edge = await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/jpeg" }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d")!;
      context.drawImage(bitmap, 0, 0);
      const data = context.getImageData(bitmap.width - 1, 0, 1, bitmap.height).data;
      let darkest = 255;
      for (let i = 0; i < data.length; i += 4) darkest = Math.min(darkest, data[i], data[i + 1], data[i + 2]);
      return darkest;
    }, jpeg.bytes.toString("base64"));
    expect(edge).toBeGreaterThan(235);

    const pdf = await download(page, () => run(page, "exportPdf"));
    expect(pdf.name).toBe("Trip & plan.pdf");
    const pdfText = pdf.bytes.toString("latin1");
    expect(pdfText.startsWith("%PDF-1.4\n")).toBe(true);
    expect(pdfText.match(/\/Type \/Page\b/g)).toHaveLength(1);
    expect(pdfText).toContain(`/MediaBox [0 0 ${Math.ceil(w * 3)} ${Math.ceil(h * 3)}]`);
    writeFileSync(join(shots, "export.pdf"), pdf.bytes);

    for (const [id, name, start] of [
      ["exportJson", "Trip & plan.json", "{"],
      ["exportMarkdown", "Trip & plan.md", "---\nnodeloom: "],
      ["exportOutline", "Trip & plan.txt", "- "],
      ["exportOpml", "Trip & plan.opml", '<?xml version="1.0" encoding="UTF-8"?>'],
    ] as const) {
      const file = await download(page, () => run(page, id));
      expect(file.name).toBe(name);
      expect(file.bytes.toString("utf8").startsWith(start)).toBe(true);
    }
    expect(errors).toEqual([]);
    await page.close();
  });

  it("scales a map beyond the raster limit down to fit, with a notice, never an empty file", async () => {
    const { page } = await start();
    await page.evaluate(() => {
      const t = (window as any).nodeloomTest;
      const doc = t.state().live.document;
      const root = doc.nodes[doc.rootId];
      const far = { ...root, id: "far", text: "Far", parentId: root.id, childIds: [], position: { dx: root.position.dx, dy: root.position.dy + 20_000 } };
      t.loadMap({ ...doc, nodes: { ...doc.nodes, [root.id]: { ...root, childIds: ["far"] }, far } }, { asIs: true });
    });
    const png = await download(page, () => run(page, "exportPng"));
    const size = pngSize(png.bytes);
    expect(size.height).toBeLessThanOrEqual(16_384);
    expect(size.height).toBeGreaterThan(16_000);
    expect(await page.locator(".notice-exportScaledDown").count()).toBe(1);
    await page.close();
  });
});

// Maps in and out of the real window: save through the native save dialog (the name typed with
// xdotool), save again with Ctrl+S, reopen the file through the web view's own chooser, export
// PNG, SVG and PDF into the download folder, and a save into a folder turned read-only, which
// must leave the tab unsaved, show the notice and download a copy.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { strToU8, zipSync } from "fflate";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { screenshotDir, sleep, waitFor, windowScreenshot } from "./hostProcess";
import { openRealWindow, xdotool, type RealWindow } from "./realWindow";

/** The one visible window whose title matches, once it shows. */
function awaitWindow(title: string): Promise<string> {
  return waitFor(() => {
    try {
      return xdotool("search", "--onlyvisible", "--name", title).split("\n")[0] || undefined;
    } catch {
      return undefined;
    }
  }, 15_000);
}

describe("files in the nodeloom window", () => {
  let host: RealWindow["host"];
  let win: string;

  beforeAll(async () => {
    ({ host, win } = await openRealWindow());
  });
  afterAll(() => host.stop());

  const live = () =>
    host.evaluate<{ isSaved: boolean; filePath: string | null; fileName: string; count: number; notices: string[] }>(`
      const s = window.nodeloomTest.state();
      return { isSaved: s.live.isSaved, filePath: s.live.filePath, fileName: s.live.document.fileName,
               count: Object.keys(s.live.document.nodes).length, notices: s.notices.map((n) => n.kind) };`);
  const focusMain = async () => {
    xdotool("windowfocus", "--sync", win);
    await sleep(200);
  };

  it("saves through the native dialog, saves again, and reopens the file", async () => {
    // One title of Japanese, emoji and an accented letter: the reopened map must show it as typed.
    await host.evaluate(`const t = window.nodeloomTest; t.run("addChild"); t.run("updateNode", t.state().live.primarySelection, { text: "企画 🚀 café" }); t.run("addChild");`);
    const path = join(host.folders.documents, "plan.nloom");
    await focusMain();
    xdotool("key", "ctrl+s");
    const dialog = await awaitWindow("^Save$");
    await sleep(500);
    // Without a window manager the focus must be given by hand; keys then go to the dialog.
    xdotool("windowfocus", "--sync", dialog);
    // GTK's name field takes a whole path; a name typed without extension would stay without one.
    xdotool("type", "--delay", "20", path);
    await sleep(200);
    xdotool("key", "Return");
    await waitFor(() => existsSync(path), 10_000);
    await waitFor(async () => (await live()).isSaved, 5_000);
    expect(await live()).toMatchObject({ isSaved: true, filePath: path, fileName: "plan", count: 3 });
    expect(JSON.parse(readFileSync(path, "utf8")).fileName).toBe("plan");

    // Change the map, save again: the same file, no dialog, the name kept.
    await host.evaluate(`window.nodeloomTest.run("select", ["root"]); window.nodeloomTest.run("addChild");`);
    expect((await live()).isSaved).toBe(false);
    await focusMain();
    xdotool("key", "ctrl+s");
    await waitFor(() => Object.keys(JSON.parse(readFileSync(path, "utf8")).nodes).length === 4, 10_000);
    expect(await live()).toMatchObject({ isSaved: true, fileName: "plan", count: 4 });

    // Start a new map, then open the saved file through the chooser that Ctrl+O shows.
    await host.evaluate(`
      const t = window.nodeloomTest;
      t.loadMap({ ...t.state().live.document, nodes: { [t.state().live.document.rootId]: { ...t.state().live.document.nodes[t.state().live.document.rootId], childIds: [] } } });`);
    expect((await live()).count).toBe(1);
    await focusMain();
    xdotool("key", "ctrl+o");
    const chooser = await awaitWindow("Open|Upload|File");
    await sleep(500);
    xdotool("windowfocus", "--sync", chooser);
    xdotool("key", "ctrl+l");
    await sleep(200);
    xdotool("type", "--delay", "20", path);
    await sleep(200);
    xdotool("key", "Return");
    await waitFor(async () => (await live()).count === 4, 10_000);
    expect(await live()).toMatchObject({ isSaved: true, filePath: null, fileName: "plan" });
    const saved = Object.values(JSON.parse(readFileSync(path, "utf8")).nodes as Record<string, { text: string }>).map((n) => n.text).sort();
    expect(saved).toContain("企画 🚀 café");
    expect(await host.evaluate<string[]>(`return Object.values(window.nodeloomTest.state().live.document.nodes).map((n) => n.text).sort()`)).toEqual(saved);
    await sleep(500);
    windowScreenshot("Nodeloom", join(screenshotDir, "files-reopened.png"));
  });

  it("exports PNG, SVG and PDF into the download folder", async () => {
    await host.evaluate(`
      const t = window.nodeloomTest;
      const ids = Object.keys(t.state().live.document.nodes).filter((id) => id !== t.state().live.document.rootId);
      t.run("select", ids.slice(0, 2));
      t.run("addRelationship");
      t.patch((s) => ({ live: { ...s.live, document: { ...s.live.document,
        relationships: s.live.document.relationships.map((r) => ({ ...r, color: 0xffe53935 })) } } }));
      t.run("updateSettings", { exportImageScale: 2 });
      await t.run("exportPng"); await t.run("exportSvg"); await t.run("exportPdf");`);
    const downloads = host.folders.downloads;
    const png = join(downloads, "plan.png");
    const svg = join(downloads, "plan.svg");
    const pdf = join(downloads, "plan.pdf");
    await waitFor(() => [png, svg, pdf].every((f) => existsSync(f) && readFileSync(f).length > 0), 15_000);
    await sleep(500);
    const svgText = readFileSync(svg, "utf8");
    execFileSync("python3", ["-c", "import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])", svg]);
    const width = Number(/width="([\d.]+)"/.exec(svgText)![1]);
    const height = Number(/height="([\d.]+)"/.exec(svgText)![1]);
    const size = execFileSync("python3", ["-c", "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))", png], { encoding: "utf8" }).trim();
    expect(size).toBe(`${Math.ceil(width * 2)} ${Math.ceil(height * 2)}`);
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    expect(info).toMatch(/Pages:\s+1\n/);
    expect(info).toMatch(new RegExp(`Page size:\\s+${Math.ceil(width * 2)} x ${Math.ceil(height * 2)} pts`));
    // Kept beside the report so the pictures can be looked at.
    execFileSync("cp", [png, join(screenshotDir, "files-export.png")]);
    execFileSync("pdftoppm", ["-png", "-r", "72", "-singlefile", pdf, join(screenshotDir, "files-export-pdf")]);
  });

  it("a save into a read-only folder leaves the tab unsaved, shows the notice and downloads a copy", async () => {
    const folder = join(host.folders.documents, "locked");
    mkdirSync(folder, { recursive: true });
    const path = join(folder, "locked.nloom");
    host.answerSaveDialog(path);
    await host.evaluate(`await window.nodeloomTest.run("saveAs")`);
    expect(existsSync(path)).toBe(true);
    const before = readFileSync(path, "utf8");
    // Read-only for the user; the superuser ignores that, so the folder is made immutable too.
    const lock = (on: boolean) => {
      if (!on && process.getuid?.() === 0) execFileSync("chattr", ["-i", folder]);
      chmodSync(folder, on ? 0o555 : 0o755);
      if (on && process.getuid?.() === 0) execFileSync("chattr", ["+i", folder]);
    };
    lock(true);
    try {
      await host.evaluate(`window.nodeloomTest.run("select", ["root"]); window.nodeloomTest.run("addChild");`);
      await focusMain();
      xdotool("key", "ctrl+s");
      await waitFor(async () => (await live()).notices.includes("saveFailed"), 10_000);
      expect((await live()).isSaved).toBe(false);
      expect(readFileSync(path, "utf8")).toBe(before);
      await waitFor(() => readdirSync(host.folders.downloads).includes("locked.nloom"), 10_000);
      const notice = await host.evaluate<string>(`return document.querySelector(".notice-saveFailed").textContent`);
      expect(notice).toContain(path);
      expect(notice).toContain("locked.nloom");
      await sleep(300);
      windowScreenshot("Nodeloom", join(screenshotDir, "files-save-failed.png"));
    } finally {
      lock(false);
    }
  });

  // A small GTK window plays the file manager: it offers the file as a text/uri-list drag, and
  // real pointer moves carry it onto the main window.
  /**
   * Drags `path` from a window outside the program onto the nodeloom window, as from a file
   * manager, until `arrived` says the page has it. Under load the X server may not carry a drag
   * through (the source starts it after the pointer has already moved on), so a drag that brings
   * nothing within a few seconds is made again, at most three times.
   */
  async function dropOnWindow(path: string, arrived: () => Promise<boolean>): Promise<void> {
    for (let attempt = 1; ; attempt++) {
      const source = spawn("/usr/bin/python3", [join(import.meta.dirname, "tools", "drag_source.py"), path, "1320", "100"], {
        stdio: ["ignore", "pipe", "inherit"],
        env: { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" },
      });
      try {
        const sourceWindow = await awaitWindow("^Drag source$");
        await sleep(500);
        xdotool("mousemove", "--window", sourceWindow, "100", "60");
        xdotool("mousedown", "1");
        // Past the drag threshold inside the source first, so that it starts the drag before the
        // pointer leaves it.
        for (const dx of [4, 8, 12, 16]) {
          xdotool("mousemove", "--window", sourceWindow, String(100 - dx), "60");
          await sleep(60);
        }
        for (let i = 1; i <= 20; i++) {
          xdotool("mousemove", String(Math.round(1420 - (780 * i) / 20)), String(Math.round(160 + (240 * i) / 20)));
          await sleep(40);
        }
        await sleep(300);
        xdotool("mouseup", "1");
        const done = await waitFor(arrived, 8_000).then(
          () => true,
          () => false,
        );
        if (done) return;
        if (attempt === 3) throw new Error(`three drags of ${path} brought nothing to the page`);
      } finally {
        source.kill();
      }
    }
  }
  const rootText = () =>
    host.evaluate<string>(`const d = window.nodeloomTest.state().live.document; return d.nodes[d.rootId].text;`);

  it("imports a file dragged from outside and dropped on the window", async () => {
    const dropped = join(host.folders.desktop, "dropped.nloom");
    const doc = JSON.parse(await host.evaluate<string>(`return JSON.stringify(window.nodeloomTest.state().live.document)`));
    doc.nodes[doc.rootId].text = "Dropped map";
    doc.fileName = "";
    writeFileSync(dropped, JSON.stringify(doc));
    await host.evaluate(`window.nodeloomTest.loadMap(window.nodeloomTest.state().live.document, { asIs: true })`);
    // What the host hands over, noted on the way through.
    await host.evaluate(`const take = window.nodeloomDroppedFile;
      window.nodeloomDroppedFile = (...args) => { window.droppedCall = args; window.nodeloomDroppedFile = take; return take(...args); };`);
    await dropOnWindow(dropped, async () => (await rootText()) === "Dropped map");
    expect(await live()).toMatchObject({ isSaved: true, filePath: null, fileName: "dropped" });
    // The contents waited under a random one-time address of the page's origin: fetched once, gone.
    const [name, address, size, error, encoding] = await host.evaluate<[string, string, number, string, string]>(`return window.droppedCall`);
    expect({ name, size, error, encoding }).toEqual({ name: "dropped.nloom", size: Buffer.byteLength(JSON.stringify(doc)), error: "", encoding: "text-at" });
    expect(address).toMatch(/^\/dropped\/[0-9a-f-]{36}$/);
    expect(await host.evaluate<string>(`return fetch(${JSON.stringify(address)}).then((r) => (r.ok ? "served" : "refused"), () => "refused")`)).toBe("refused");
    await sleep(500);
    // The main window by its id: the drag may leave a second window of that title mapped a while.
    execFileSync("import", ["-window", win, join(screenshotDir, "files-dropped.png")]);
  });

  it("imports a dropped XMind archive, a file that is not text", async () => {
    const dropped = join(host.folders.desktop, "企画.xmind");
    const sheet = { id: "s1", class: "sheet", title: "Sheet", rootTopic: { id: "r", title: "企画 🚀", children: { attached: [{ id: "a", title: "調査" }] } } };
    writeFileSync(dropped, zipSync({ "content.json": strToU8(JSON.stringify([sheet])), "metadata.json": strToU8("{}") }));
    const noticesBefore = (await live()).notices;
    await dropOnWindow(dropped, async () => (await rootText()) === "企画 🚀");
    const titles = await host.evaluate<string[]>(`return Object.values(window.nodeloomTest.state().live.document.nodes).map((n) => n.text)`);
    expect(titles.sort()).toEqual(["企画 🚀", "調査"].sort());
    expect((await live()).notices).toEqual(noticesBefore);
    await sleep(500);
    execFileSync("import", ["-window", win, join(screenshotDir, "files-dropped-xmind.png")]);

    // An archive larger than any the page imports is refused with its size named; the host hands
    // it over without its contents.
    const big = join(host.folders.desktop, "huge.xmind");
    const bytes = new Uint8Array(65 * 1024 * 1024);
    bytes.set([0x50, 0x4b, 3, 4, 0xff]);
    writeFileSync(big, bytes);
    // The imported map is unsaved: the drop asks first, and the user lets it go.
    const prompted = () => host.evaluate<boolean>(`return document.querySelector('.unsaved-prompt [data-choice="discard"]') !== null`);
    await dropOnWindow(big, prompted);
    const discard = await waitFor(() =>
      host.evaluate<{ x: number; y: number } | undefined>(`
        const b = document.querySelector('.unsaved-prompt [data-choice="discard"]');
        if (!b) return undefined;
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`), 10_000);
    xdotool("mousemove", "--window", win, String(Math.round(discard.x)), String(Math.round(discard.y)));
    xdotool("click", "1");
    await waitFor(async () => (await live()).notices.length > noticesBefore.length, 10_000);
    const notice = await host.evaluate<string>(`return [...document.querySelectorAll(".notice")].map((n) => n.textContent).join(" | ")`);
    expect(notice).toContain("huge.xmind");
    expect(notice).toContain("64 MiB");
    // The notices stand one above the other, each readable whole.
    const boxes = await host.evaluate<{ top: number; bottom: number }[]>(`
      return [...document.querySelectorAll(".notice")].map((n) => { const r = n.getBoundingClientRect(); return { top: r.top, bottom: r.bottom }; });`);
    expect(boxes.length).toBeGreaterThan(1);
    for (let i = 1; i < boxes.length; i++) expect(boxes[i].top).toBeGreaterThanOrEqual(boxes[i - 1].bottom);
    await sleep(300);
    execFileSync("import", ["-window", win, join(screenshotDir, "files-dropped-too-large.png")]);
  });
});

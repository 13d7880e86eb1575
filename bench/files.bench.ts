// Files in the real program (the test build under the display in $DISPLAY; start your own Xvfb):
// opening a synthetic map through the web view's chooser until it is drawn (measured from the
// key press that confirms the chooser), saving it end to end through the host (until the write's
// answer), and exporting a 1,000-topic map as PNG and PDF (until the download is offered).
// Run: DISPLAY=:N GSETTINGS_BACKEND=memory npx tsx bench/files.bench.ts   (SIZES=1000,10000)
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { layoutDocument } from "../core/layout";
import { writeNativeDocument } from "../core/nativeFormat";
import { HostProcess, sleep, waitFor, windowId } from "../e2e/smoke/hostProcess";
import { syntheticMap } from "./synthetic";

const SIZES = (process.env.SIZES ?? "1000,10000").split(",").map(Number);
const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

const host = new HostProcess();
const rows: Record<string, string>[] = [];
try {
  await host.ready();
  await host.evaluate(`
    for (let i = 0; i < 100 && !(window.nodeloomTest && document.querySelector(".canvas-area .topic")); i++)
      await new Promise((r) => setTimeout(r, 100));`);
  const win = await waitFor(() => {
    try {
      return windowId("Nodeloom");
    } catch {
      return undefined;
    }
  });
  for (const size of SIZES) {
    const path = join(host.folders.documents, `bench-${size}.nloom`);
    writeFileSync(path, writeNativeDocument(layoutDocument(syntheticMap(size), 0)));
    // The shown map counts as saved, so Ctrl+O goes straight to the chooser. The stages of the
    // open are stamped: chooser answered, text read, document in the store.
    await host.evaluate(`
      const t = window.nodeloomTest;
      t.loadMap(t.state().live.document, { asIs: true });
      const platform = t.editor.platform;
      const choose = platform.chooseFile;
      window.openStages = {};
      platform.chooseFile = (accept) => choose(accept).then((file) => {
        window.openStages.chosen = Date.now();
        return file && { ...file, name: file.name, size: file.size,
          text: () => file.text().then((text) => ((window.openStages.read = Date.now()), text)) };
      });
      const stop = t.store.subscribe(() => {
        if (Object.keys(t.state().live.document.nodes).length === ${size}) { window.openStages.loaded = Date.now(); stop(); }
      });`);
    xdotool("windowfocus", "--sync", win);
    await sleep(300);
    xdotool("key", "ctrl+o");
    const chooser = await waitFor(() => {
      try {
        return xdotool("search", "--onlyvisible", "--name", "Open|Upload|File").split("\n")[0] || undefined;
      } catch {
        return undefined;
      }
    }, 15_000);
    await sleep(500);
    xdotool("windowfocus", "--sync", chooser);
    xdotool("key", "ctrl+l");
    await sleep(200);
    xdotool("type", "--delay", "10", path);
    await sleep(300);
    const chosenAt = Date.now();
    xdotool("key", "Return");
    const drawnAt = await host.evaluate<number>(`
      for (;;) {
        const doc = window.nodeloomTest.state().live.document;
        if (Object.keys(doc.nodes).length === ${size} && document.querySelector(".canvas-area .topic")) break;
        await new Promise((r) => setTimeout(r, 5));
      }
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return Date.now();`);
    const stages = await host.evaluate<{ chosen: number; read: number; loaded: number }>(`return window.openStages`);
    host.answerSaveDialog(join(host.folders.documents, `saved-${size}.nloom`));
    const save = await host.evaluate<number>(`
      const t0 = performance.now();
      const ok = await window.nodeloomTest.run("saveAs");
      if (!ok) throw new Error("save failed");
      return performance.now() - t0;`);
    const exports = await host.evaluate<{ png: number; pdf: number }>(`
      const t = window.nodeloomTest;
      t.run("updateSettings", { exportImageScale: 2 });
      const time = async (id) => { const t0 = performance.now(); await t.run(id); return performance.now() - t0; };
      return { png: await time("exportPng"), pdf: await time("exportPdf") };`);
    rows.push({
      topics: String(size),
      "open until drawn (ms)": String(drawnAt - chosenAt),
      "chooser closing / read / parse+layout / draw (ms)": [stages.chosen - chosenAt, stages.read - stages.chosen, stages.loaded - stages.read, drawnAt - stages.loaded].join(" / "),
      "save end to end (ms)": save.toFixed(0),
      "export PNG (ms)": exports.png.toFixed(0),
      "export PDF (ms)": exports.pdf.toFixed(0),
    });
  }
} finally {
  await host.stop();
}
console.table(rows);

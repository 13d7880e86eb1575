// Drawing speed of the canvas in Chromium on synthetic maps of 1,000, 10,000 and 50,000 topics:
// time to the first full drawing, a one-topic change to the next painted frame, and the frame
// time of a pan and of a zoom step (medians). Uses the test bundle's hooks to load the maps.
// Run: npx tsx bench/canvas.bench.ts   (builds the test bundle into build/web-bench first)
// SIZES=10000 picks the map sizes; EXTRA_CSS adds a style sheet (to switch layers off while probing).
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { layoutDocument } from "../core/layout";
import { launchChromium, serveBundle } from "../e2e/harness";
import { syntheticMap } from "./synthetic";

const SIZES = (process.env.SIZES ?? "1000,10000,50000").split(",").map(Number);

interface Measured {
  firstDrawing: number;
  drawn: number;
  edges: number;
  change: number;
  pan: number;
  zoom: number;
  changeWork: number;
  panWork: number;
  zoomWork: number;
}

// A bundle of its own, built from the tree as it stands, so the figures never come from a stale
// build or from one that a test run is replacing at the same moment.
const bundle = join(import.meta.dirname, "..", "build", "web-bench");
execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench", "--logLevel", "warn"], {
  cwd: join(import.meta.dirname, ".."),
  stdio: "inherit",
});

/** Text this long or longer crashes the page when sent in one evaluate call; it goes in pieces. */
const CHUNK = 1 << 20;

const server = await serveBundle(bundle);
const browser = await launchChromium();
const rows: Record<string, string>[] = [];
try {
  for (const size of SIZES) {
    const doc = layoutDocument(syntheticMap(size), 0);
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    page.on("crash", () => console.error(`page crashed at ${size} topics`));
    page.on("pageerror", (e) => console.error(String(e)));
    await page.goto(server.url);
    await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
    if (process.env.EXTRA_CSS) await page.addStyleTag({ content: process.env.EXTRA_CSS });
    const text = JSON.stringify(doc);
    await page.evaluate(() => ((window as any).benchParts = []));
    for (let at = 0; at < text.length; at += CHUNK) {
      await page.evaluate((part) => (window as any).benchParts.push(part), text.slice(at, at + CHUNK));
    }
    await page.evaluate(() => {
      const w = window as any;
      w.benchMap = JSON.parse(w.benchParts.join(""));
      delete w.benchParts;
    });
    // Passed as text: the TypeScript runner's helpers do not exist inside the page.
    const result = (await page.evaluate(`(async () => {
      const t = window.nodeloomTest;
      // The frame after the next one has been painted once the callback of a task queued in a rAF runs.
      const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const frameStart = () => new Promise((r) => requestAnimationFrame(r));
      // A change issued at the start of a frame; answers the time until the next frame starts (about
      // 16.7 ms when the change fit into one frame) and the time of the work itself (store, React,
      // style and layout).
      const frame = async (change) => {
        await frameStart();
        const start = performance.now();
        change();
        await Promise.resolve();
        document.querySelector(".canvas-world").getBoundingClientRect();
        const work = performance.now() - start;
        await frameStart();
        return [performance.now() - start, work];
      };
      const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];

      let start = performance.now();
      t.loadMap(window.benchMap, { asIs: true });
      await painted(); // the centring runs in this frame
      await painted();
      const firstDrawing = performance.now() - start;
      const drawn = document.querySelectorAll(".topic").length;
      const edges = document.querySelectorAll(".edge").length;

      const s0 = t.state();
      const id = s0.live.document.nodes[s0.live.document.rootId].childIds[0];
      const change = [], changeWork = [];
      for (let i = 0; i < 15; i++) {
        const [f, w] = await frame(() => t.patch((s) => {
          const doc = s.live.document;
          const node = doc.nodes[id];
          return { live: { ...s.live, document: { ...doc, nodes: { ...doc.nodes, [id]: { ...node, text: node.text + "x" } } } } };
        }));
        change.push(f); changeWork.push(w);
      }
      const pan = [], panWork = [];
      for (let i = 0; i < 40; i++) {
        const [f, w] = await frame(() => t.patch((s) => ({ view: { ...s.view, offset: { x: s.view.offset.x - 7, y: s.view.offset.y - 11 } } })));
        pan.push(f); panWork.push(w);
      }
      const zoom = [], zoomWork = [];
      for (let i = 0; i < 12; i++) {
        const [f, w] = await frame(() => t.patch((s) => ({ view: { ...s.view, zoom: Math.max(0.4, Math.min(2, s.view.zoom + (i % 6 < 3 ? -0.1 : 0.1))) } })));
        zoom.push(f); zoomWork.push(w);
      }
      return {
        firstDrawing, drawn, edges,
        change: median(change), pan: median(pan), zoom: median(zoom),
        changeWork: median(changeWork), panWork: median(panWork), zoomWork: median(zoomWork),
      };
    })()`)) as Measured;
    rows.push({
      topics: size.toLocaleString("en"),
      "first drawing ms": result.firstDrawing.toFixed(0),
      "change: next frame / work ms": `${result.change.toFixed(1)} / ${result.changeWork.toFixed(1)}`,
      "pan: next frame / work ms": `${result.pan.toFixed(1)} / ${result.panWork.toFixed(1)}`,
      "zoom: next frame / work ms": `${result.zoom.toFixed(1)} / ${result.zoomWork.toFixed(1)}`,
      "boxes / edges drawn": `${result.drawn} / ${result.edges}`,
    });
    console.log(JSON.stringify(rows[rows.length - 1]));
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
console.table(rows);

// Whole-map styling and one panel edit on a synthetic 10,000-topic map in Chromium, each from the
// click on the panel control until the next painted frame (medians): a theme preset, a rainbow
// palette, the border colour (a style field that reaches every topic) and an icon (one topic).
// Run: npx tsx bench/style.bench.ts   (builds the test bundle into build/web-bench first)
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { layoutDocument } from "../core/layout";
import { launchChromium, serveBundle } from "../e2e/harness";
import { syntheticMap } from "./synthetic";

const SIZE = Number(process.env.SIZE ?? 10000);
const bundle = join(import.meta.dirname, "..", "build", "web-bench");
execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench", "--logLevel", "warn"], {
  cwd: join(import.meta.dirname, ".."),
  stdio: "inherit",
});

const CHUNK = 1 << 20;
const server = await serveBundle(bundle);
const browser = await launchChromium();
try {
  const doc = layoutDocument(syntheticMap(SIZE), 0);
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on("pageerror", (e) => console.error(String(e)));
  await page.goto(server.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
  const text = JSON.stringify(doc);
  await page.evaluate(() => ((window as any).benchParts = []));
  for (let at = 0; at < text.length; at += CHUNK) await page.evaluate((part) => (window as any).benchParts.push(part), text.slice(at, at + CHUNK));
  const result = await page.evaluate(`(async () => {
    const t = window.nodeloomTest;
    t.loadMap(JSON.parse(window.benchParts.join("")), { asIs: true });
    const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    await painted(); await painted();
    const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    // From a click at the start of a frame to the frame after it painted.
    const clickTime = async (selector) => {
      await new Promise((r) => requestAnimationFrame(r));
      const start = performance.now();
      document.querySelector(selector).click();
      await painted();
      return performance.now() - start;
    };
    const series = async (selectors, n) => { const xs = []; for (let i = 0; i < n; i++) xs.push(await clickTime(selectors[i % selectors.length])); return median(xs); };
    const tab = async (id) => { document.querySelector('[data-panel-tab="' + id + '"]').click(); await painted(); };
    const root = t.state().live.document.rootId;
    t.run("select", [t.state().live.document.nodes[root].childIds[0]]);
    await tab("theme");
    const theme = await series(['[data-preset="ocean"]', '[data-preset="forest"]', '[data-preset="sunset"]'], 9);
    const rainbow = await series(['[data-rainbow="rainbow1"]', '[data-rainbow="rainbow2"]'], 8);
    await tab("nodeStyle");
    const colour = await series(['.color-dots .color-dot:nth-child(2)', '.color-dots .color-dot:nth-child(3)'], 8);
    const icon = await series(['[data-emoji="💡"]'], 10);
    // The command alone, without drawing: store, colouring and the commit.
    let s = performance.now(); t.run("updateNode", t.state().live.primarySelection, { color: 4278190080 }); const nodeWork = performance.now() - s;
    s = performance.now(); t.run("updateAllNodes", { color: 4278190081 }); const allWork = performance.now() - s;
    return { topics: Object.keys(t.state().live.document.nodes).length, theme, rainbow, colour, icon, nodeWork, allWork };
  })()`);
  console.log(JSON.stringify(result));
} finally {
  await browser.close();
  await server.close();
}

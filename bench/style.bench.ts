// Whole-map styling and one panel edit on a synthetic 10,000-topic map in Chromium, each from the
// click on the panel control until the next painted frame (medians): a theme preset, a rainbow
// palette, the border colour (a style field that reaches every topic) and an icon (one topic).
// Run: npx tsx bench/style.bench.ts   (builds the test bundle into build/web-bench first)
import { launchChromium, serveBundle } from "../e2e/harness";
import { buildBenchBundle, openBenchPage } from "./benchPage";

const SIZE = Number(process.env.SIZE ?? 10000);
const server = await serveBundle(buildBenchBundle());
const browser = await launchChromium();
try {
  const page = await openBenchPage(browser, server.url, SIZE);
  const result = await page.evaluate(`(async () => {
    const t = window.nodeloomTest;
    t.loadMap(window.benchMap, { asIs: true });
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

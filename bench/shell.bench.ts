// The pieces around the canvas on a synthetic 10,000-topic map in Chromium: opening the outline
// sidebar, typing one character into the find field until the hits are shown, and replace-all.
// Each runs the command the interface runs and is timed until the next frame starts (medians).
// Run: npx tsx bench/shell.bench.ts
import { launchChromium, serveBundle } from "../e2e/harness";
import { buildBenchBundle, openBenchPage } from "./benchPage";

const SIZE = Number(process.env.SIZE ?? 10000);
const server = await serveBundle(buildBenchBundle());
const browser = await launchChromium();
try {
  const page = await openBenchPage(browser, server.url, SIZE);
  const result = await page.evaluate(`(async () => {
    const t = window.nodeloomTest;
    t.run("updateSettings", { locale: "en" });
    t.loadMap(window.benchMap, { asIs: true });
    const frameStart = () => new Promise((r) => requestAnimationFrame(r));
    for (let i = 0; i < 4; i++) await frameStart();
    const frame = async (step) => { await frameStart(); const start = performance.now(); step(); await frameStart(); return performance.now() - start; };
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const sidebar = [];
    for (let i = 0; i < 5; i++) {
      if (t.state().sidebarOpen) await frame(() => t.run("toggleSidebar"));
      sidebar.push(await frame(() => t.run("toggleSidebar")));
    }
    t.run("openFind");
    await frameStart();
    const typing = [];
    for (const q of ["b", "bu", "bud", "budg", "budge", "budget"]) typing.push(await frame(() => t.run("setSearchQuery", q)));
    const hits = t.store.searchHits().length;
    t.run("setReplacement", "plan");
    const replaceAll = await frame(() => t.run("replaceAll"));
    return { sidebar: median(sidebar), typing: median(typing), hits, replaceAll };
  })()`);
  const r = result as { sidebar: number; typing: number; hits: number; replaceAll: number };
  console.table({
    [`open the outline sidebar (${SIZE} rows)`]: r.sidebar.toFixed(1),
    "one character in the find field until hits show": r.typing.toFixed(1),
    [`replace all (${r.hits} hits)`]: r.replaceAll.toFixed(1),
  });
} finally {
  await browser.close();
  await server.close();
}

// Where the synchronous time of an edit goes in Chromium, phase by phase: the command (operation,
// layout, history), then each piece of derived data the views ask for afterwards (visible topics,
// cull index, outline rows), each timed on its own; and layout by itself. React and drawing are
// left out: frames.bench.ts measures the whole frame. Run: npx tsx bench/phases.bench.ts   (SIZES=10000,50000)
// REAL=1 (with DISPLAY set, after building nodeloom-test) times the same phases in the real program's
// engine, JavaScriptCore, whose timer counts whole milliseconds.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchChromium, serveBundle } from "../e2e/harness";
import { buildBenchBundle, openBenchPage, runInRealProgram } from "./benchPage";

const SIZES = (process.env.SIZES ?? "10000").split(",").map(Number);
/** PROFILE=1 writes a CPU profile of the page to build/phases-SIZE.cpuprofile (the bundle unminified). */
const PROFILE = process.env.PROFILE === "1";
const REAL = process.env.REAL === "1";
const bundle = REAL ? "" : buildBenchBundle(PROFILE ? ["--minify", "false"] : []);

const pageScript = `async () => {
  // Laid out with the page's measurer, as opening a file lays a map out.
  const editor = window.nodeloomTest.spareEditor(window.nodeloomTest.layout(window.benchMap));
  const store = editor.store;
  const t = { run: (...a) => editor.run(...a) };
  store.drawn();
  delete window.benchMap;
  const { branch, leaf, renamed } = window.benchTopics;
  const acc = {};
  const time = (k, f) => { const s = performance.now(); f(); (acc[k] ??= []).push(performance.now() - s); };
  const step = (name, f) => {
    time(name + ": command", f);
    time(name + ": visible", () => store.visibleTopics());
    time(name + ": cull", () => store.cullIndex());
    time(name + ": outline", () => store.outlineRows());
    time(name + ": drawn", () => store.drawn());
  };
  // An untimed step, after which the views ask for their data as drawing the window would.
  const settle = (f) => { f(); store.visibleTopics(); store.cullIndex(); store.outlineRows(); store.drawn(); };
  for (let i = 0; i < 30; i++) {
    for (const [name, id] of [["leaf", leaf], ["branch", branch]]) {
      t.run("select", [id]);
      step(name + " add", () => t.run("addChild"));
      step(name + " undo", () => t.run("undo"));
      step(name + " redo", () => t.run("redo"));
      settle(() => t.run("undo"));
    }
    t.run("select", [leaf]);
    step("delete leaf", () => t.run("deleteNode"));
    step("delete leaf undo", () => t.run("undo"));
    step("delete leaf redo", () => t.run("redo"));
    settle(() => t.run("undo"));
    step("rename", () => t.run("updateNode", renamed, { text: "Renamed " + i }));
    await new Promise((r) => setTimeout(r, 0));
  }
  // Layout by itself: the whole map placed afresh (every topic measured before, as after an edit),
  // and after a topic under the branch changed its title (the run that edit's layout does).
  const hooks = window.nodeloomTest;
  const current = store.getState().live.document;
  hooks.layout(current);
  for (let i = 0; i < 30; i++) {
    time("layout, whole map", () => hooks.layout(current));
    const edited = { ...current, nodes: { ...current.nodes, [renamed]: { ...current.nodes[renamed], text: "Layout " + i } } };
    time("layout after a new title", () => hooks.layout(edited));
  }
  const rows = {};
  for (const [k, l] of Object.entries(acc)) { const s = l.slice(5).sort((a, b) => a - b); rows[k] = s[s.length >> 1].toFixed(2); }
  return rows;
}`;

if (REAL) {
  for (const size of SIZES) {
    const rows = await runInRealProgram(size, `return await (${pageScript})();`);
    console.log(`${size.toLocaleString("en")} topics in the real program: median ms of each phase`);
    console.table(rows);
  }
  process.exit(0);
}

const server = await serveBundle(bundle);
const browser = await launchChromium();
try {
  for (const size of SIZES) {
    const page = await openBenchPage(browser, server.url, size);
    const cdp = PROFILE ? await page.context().newCDPSession(page) : null;
    if (cdp) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 100 });
      await cdp.send("Profiler.start");
    }
    const rows = await page.evaluate(`(${pageScript})()`);
    if (cdp) {
      const { profile } = await cdp.send("Profiler.stop");
      writeFileSync(join(import.meta.dirname, "..", "build", `phases-${size}.cpuprofile`), JSON.stringify(profile));
    }
    console.log(`${size.toLocaleString("en")} topics: median ms of each phase`);
    console.table(rows);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}

// Frame times in Chromium of every interaction a user repeats on a large map, at 10,000 and 50,000
// topics (SIZES=…): a pan frame, a zoom frame, a drag frame, a selection change, renaming one
// topic, ending an edit in the edit box, storing a title typed over a topic, adding and deleting a
// topic under a leaf and inside a branch of about 1,000 topics, and the undo and redo of each
// change. Each step runs the command the interface runs (`nodeloomTest.run`) at the start of a
// frame and is timed until the next frame starts: 16.7 ms when the step and its drawing fit into
// one frame. Prints the median and the worst frame of each, the median of the synchronous work
// (command and store) and of that work with React's render and commit beside them, and the time
// to the first drawing of the map (which includes the layout that opening a file runs).
//
// PROFILE=name records a CPU profile of the page while the named interaction, or "first drawing", runs (say
// PROFILE=rename), prints the functions that took the most time by themselves, and writes the
// profile to build/bench-SIZE.cpuprofile for the DevTools performance panel.
//
// REAL=1 runs the same steps in the real program, the test build in its own window under the
// display in $DISPLAY: WebKitGTK's frames rather than Chromium's. With JSC_useSamplingProfiler=1
// and JSC_samplingProfilerPath=DIR beside it, the page's engine writes the functions that took the
// most time by themselves to DIR when the program ends.
// Run: npx tsx bench/frames.bench.ts
//      REAL=1 DISPLAY=:N GSETTINGS_BACKEND=memory npx tsx bench/frames.bench.ts   (after building nodeloom-test)
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchChromium, serveBundle } from "../e2e/harness";
import { buildBenchBundle, openBenchPage, runInRealProgram } from "./benchPage";

const SIZES = (process.env.SIZES ?? "10000,50000").split(",").map(Number);
const PROFILE = process.env.PROFILE ?? "";
/**
 * TRACE=name records the browser's timeline while the named interaction runs instead, and prints
 * where the main thread's time went by kind of task (script, style, layout, paint, collection).
 */
const TRACE = process.env.TRACE ?? "";
/** SIDEBAR=closed measures with the outline sidebar closed, to tell its share. */
const SIDEBAR = process.env.SIDEBAR ?? "open";
/**
 * STYLE="css" adds a style sheet to the page first (hiding a part of the window, taking away a
 * look), to tell what that part costs each frame.
 */
const STYLE = process.env.STYLE ?? "";
/** ONLY=pan,zoom measures only the named interactions. */
const ONLY = (process.env.ONLY ?? "").split(",").filter(Boolean);
const repo = join(import.meta.dirname, "..");
// A profile names functions only in a bundle that is not minified.
/** REAL=1 runs the steps in the real program instead (the test build, under $DISPLAY). */
const REAL = process.env.REAL === "1";
const bundle = REAL ? "" : buildBenchBundle(PROFILE ? ["--minify", "false"] : []);

// Runs inside the page (passed as text: the TypeScript runner's helpers do not exist there).
// Every interaction is a list of steps; `measure(name)` starts a tracing window for PROFILE.
const pageScript = `async (profile, only, sidebar, style) => {
  const want = (name) => only.length === 0 || only.includes(name);
  const t = window.nodeloomTest;
  const frameStart = () => new Promise((r) => requestAnimationFrame(r));
  const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const results = {};
  const record = (name, frame, work, render) => {
    const r = (results[name] ??= { frames: [], work: [], render: [] });
    r.frames.push(frame); r.work.push(work); r.render.push(render);
  };
  // One step at the start of a frame: [until the next frame starts, synchronous work, the work
  // with React's render and commit, which run in the microtasks the store's update queued].
  const frame = async (name, step) => {
    await frameStart();
    const start = performance.now();
    // Asked for before the step runs, so that it is the next frame's first callback, ahead of
    // those the step asks for (the views beside the canvas following the change on that frame).
    const next = frameStart();
    step();
    const work = performance.now() - start;
    await Promise.resolve();
    await Promise.resolve();
    const render = performance.now() - start;
    await next;
    record(name, performance.now() - start, work, render);
  };
  // A discrete step (a click, a command): its frame as above, then the frame after it, in which the
  // views beside the canvas follow the change, and the one after that, in which the format panel
  // follows; the next step starts once all three are over.
  const step = async (name, f) => {
    await frame(name, f);
    let start = performance.now();
    await frameStart();
    (results[name].then ??= []).push(performance.now() - start);
    start = performance.now();
    await frameStart();
    (results[name].panel ??= []).push(performance.now() - start);
  };
  const mark = async (name) => { if (name === profile) { await window.benchTrace(true); } };
  const unmark = async (name) => { if (name === profile) { await window.benchTrace(false); } };

  if (sidebar === "closed") t.patch(() => ({ sidebarOpen: false }));
  if (style) {
    // A constructed sheet, which the real program's content policy allows where a style element is refused.
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(style);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  }
  await mark("first drawing");
  const start = performance.now();
  // Laid out as opening a file lays it out, with the page's measurer: the edits then start from
  // the map as this program shows it, not from positions another measurer computed.
  t.loadMap(window.benchMap);
  delete window.benchMap;
  const opened = performance.now() - start;
  await painted();
  const canvasFrame = performance.now() - start;
  await painted();
  const besideFrame = performance.now() - start;
  await painted();
  const firstDrawing = performance.now() - start;
  // Where the first drawing's time goes: opening (the layout with every title measured, the tab's
  // state and the views' data), the frame that draws the canvas, the next, where the views beside
  // it follow, and the one after, where the format panel follows: the whole window drawn.
  const firstParts = { open: opened, canvas: canvasFrame - opened, beside: besideFrame - canvasFrame, panel: firstDrawing - besideFrame };
  await unmark("first drawing");
  await painted();

  const doc = () => t.state().live.document;
  const { branch, branchSize, leaf, innerLeaf, renamed } = window.benchTopics;
  const centreOn = async (id) => {
    const area = document.querySelector(".canvas-area").getBoundingClientRect();
    const p = doc().nodes[id].position;
    t.patch((s) => ({ view: { offset: { x: area.width / 2 - p.dx, y: area.height / 2 - p.dy }, zoom: 1 } }));
    await painted(); await painted();
  };

  // The map arrives laid out already, so nothing has measured its titles yet; a file being opened
  // is laid out with the page's measurer first. One edit and its undo measure them here, so that
  // the first measured interaction does not pay for measuring 10,000 titles.
  t.run("select", [leaf]); t.run("addChild"); t.run("undo");
  await painted();

  await centreOn(branch);
  await mark("pan");
  if (want("pan")) for (let i = 0; i < 40; i++) await frame("pan", () => t.run("pan", i % 20 < 10 ? -7 : 7, i % 20 < 10 ? -11 : 11));
  await unmark("pan");
  await mark("zoom");
  const zooms = [0.9, 0.8, 0.7, 0.6, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.2, 1.3, 1.2, 1.1, 1];
  if (want("zoom")) for (const z of zooms) await frame("zoom", () => t.run("setZoom", z));
  await unmark("zoom");

  await centreOn(leaf);
  if (want("drag")) {
    // Several drags, each undone, so that the release has a median of its own rather than one
    // sample taken while its code runs for the first time.
    for (let k = 0; k < 8; k++) {
      const area = document.querySelector(".canvas-area").getBoundingClientRect();
      const { offset, zoom } = t.state().view;
      const p = doc().nodes[leaf].position;
      const from = { x: (p.dx + offset.x) * zoom + area.left, y: (p.dy + offset.y) * zoom + area.top, button: 0, shift: false };
      t.run("pressTopic", leaf, from);
      if (k === 0) await mark("drag");
      for (let i = 1; i <= 40; i++) await frame("drag", () => t.run("movePointer", { ...from, x: from.x + 3 * i, y: from.y + 2 * i }));
      if (k === 0) await unmark("drag");
      if (k === 0) await mark("drag release");
      await frame("drag release", () => t.run("endGesture"));
      if (k === 0) await unmark("drag release");
      t.run("undo");
      await painted(); await painted();
    }
  }

  await centreOn(renamed);
  // A click from one topic to its neighbour and back: the ring moves, the panel and outline follow.
  await mark("select");
  if (want("select")) {
    const siblings = doc().nodes[doc().nodes[renamed].parentId].childIds;
    const other = siblings.find((id) => id !== renamed) ?? renamed;
    // Clicks come a few frames apart, never in consecutive frames.
    for (let i = 0; i < 20; i++) {
      for (let k = 0; k < 4; k++) await frameStart();
      await step("select", () => t.run("select", [i % 2 ? renamed : other]));
    }
  }
  await unmark("select");
  await mark("rename");
  if (want("rename")) for (let i = 0; i < 20; i++) await step("rename", () => t.run("updateNode", renamed, { text: "Renamed " + i + (i % 2 ? " topic" : "") }));
  await unmark("rename");
  // The end of an edit in the edit box (Enter): the box goes and the focus returns to the page.
  await mark("end an edit");
  if (want("end an edit")) {
    for (let i = 0; i < 12; i++) {
      t.run("beginEditing", renamed);
      await painted(); await painted();
      await step("end an edit", () => t.run("commitEditing"));
    }
  }
  await unmark("end an edit");
  // A title typed over the selected topic and stored with Enter: the text goes in and the box empties.
  await mark("store a typed title");
  if (want("store a typed title")) {
    for (let i = 0; i < 12; i++) {
      t.run("select", [renamed]);
      await painted(); await painted();
      t.run("typeInCapture", "Typed " + i, false);
      await painted(); await painted();
      await step("store a typed title", () => t.run("captureCommit"));
    }
  }
  await unmark("store a typed title");

  // A change, its undo and its redo, then an untimed undo so the map stays the same size.
  const cycle = async (name, id, command) => {
    if (!want(name)) return;
    await centreOn(id);
    await mark(name);
    for (let i = 0; i < 12; i++) {
      t.run("select", [id]);
      await painted(); await painted();
      await step(name, () => t.run(command));
      await step(name + ": undo", () => t.run("undo"));
      await step(name + ": redo", () => t.run("redo"));
      t.run("undo");
      await painted(); await painted();
    }
    await unmark(name);
  };
  await cycle("add under a leaf", leaf, "addChild");
  await cycle("add under the branch", branch, "addChild");
  await cycle("add inside the branch", innerLeaf, "addChild");
  await cycle("delete a leaf", leaf, "deleteNode");
  await cycle("delete inside the branch", innerLeaf, "deleteNode");

  // As pairs in the order run: a list keeps its order through any engine's JSON.
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const summary = Object.entries(results).map(([name, r]) =>
    [name, { median: median(r.frames), worst: Math.max(...r.frames), work: median(r.work), render: median(r.render), ...(r.then ? { then: median(r.then), panel: median(r.panel) } : {}) }]);
  return { firstDrawing, firstParts, branchSize, drawn: document.querySelectorAll(".topic").length, summary };
}`;

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
  tid: number;
  pid: number;
  args?: { data?: { frame?: string } };
}

/** Main-thread time by event name: the renderer's busiest thread, events of 0.1 ms and more. */
function printTrace(events: TraceEvent[], size: number): void {
  const busy = new Map<string, number>();
  for (const e of events) if (e.ph === "X" && e.dur) busy.set(`${e.pid}:${e.tid}`, (busy.get(`${e.pid}:${e.tid}`) ?? 0) + e.dur);
  const main = [...busy].sort((a, b) => b[1] - a[1])[0]?.[0];
  const byName = new Map<string, { total: number; count: number }>();
  for (const e of events) {
    if (e.ph !== "X" || !e.dur || `${e.pid}:${e.tid}` !== main || e.dur < 100) continue;
    const r = byName.get(e.name) ?? { total: 0, count: 0 };
    r.total += e.dur / 1000;
    r.count++;
    byName.set(e.name, r);
  }
  console.log(`timeline of ${TRACE} at ${size} topics, main thread (events nest, so totals overlap):`);
  for (const [name, r] of [...byName].sort((a, b) => b[1].total - a[1].total).slice(0, 30)) {
    console.log(`  ${r.total.toFixed(1).padStart(9)} ms  ${String(r.count).padStart(5)}×  ${name}`);
  }
}

function printProfile(profile: any, size: number): void {
  mkdirSync(join(repo, "build"), { recursive: true });
  writeFileSync(join(repo, "build", `bench-${size}.cpuprofile`), JSON.stringify(profile));
  const self = new Map<number, number>();
  for (let i = 0; i < profile.samples.length; i++) self.set(profile.samples[i], (self.get(profile.samples[i]) ?? 0) + profile.timeDeltas[i] / 1000);
  const byName = new Map<string, number>();
  for (const node of profile.nodes) {
    const f = node.callFrame;
    const name = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}`;
    byName.set(name, (byName.get(name) ?? 0) + (self.get(node.id) ?? 0));
  }
  const total = [...byName.values()].reduce((a, b) => a + b, 0);
  console.log(`profile of ${PROFILE} at ${size} topics: ${total.toFixed(0)} ms sampled; most time by itself:`);
  for (const [name, ms] of [...byName].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${name}`);
}

interface PageResult {
  firstDrawing: number;
  firstParts: { open: number; canvas: number; beside: number; panel: number };
  branchSize: number;
  drawn: number;
  summary: [string, { median: number; worst: number; work: number; render: number; then?: number; panel?: number }][];
}

function printResult(size: number, result: PageResult): void {
  console.log(
    `${size.toLocaleString("en")} topics${REAL ? " in the real program" : ""}: first drawing ${result.firstDrawing.toFixed(0)} ms ` +
      `(opening ${result.firstParts.open.toFixed(0)}, the canvas's frame ${result.firstParts.canvas.toFixed(0)}, the views' frame ${result.firstParts.beside.toFixed(0)}, the panel's ${result.firstParts.panel.toFixed(0)}), ` +
      `${result.drawn} boxes drawn, branch of ${result.branchSize} topics. Frame median / worst, medians of the synchronous work, of the work with React and, after a click or a command, of the two frames after it, in which the views beside the canvas and then the format panel follow (ms):`,
  );
  const rows: Record<string, string> = {};
  for (const [name, r] of result.summary) {
    const then = r.then === undefined ? "" : `, then ${r.then.toFixed(1)} and ${r.panel!.toFixed(1)}`;
    rows[name] = `${r.median.toFixed(1)} / ${r.worst.toFixed(1)}   (work ${r.work.toFixed(1)}, with React ${r.render.toFixed(1)}${then})`;
  }
  console.table(rows);
  console.log(JSON.stringify({ size, real: REAL, firstDrawing: result.firstDrawing, firstParts: result.firstParts, ...Object.fromEntries(result.summary) }));
}

if (REAL) {
  // The same steps in the real program (no profile or trace there: the page's own hooks do nothing).
  const script = `window.benchTrace = async () => undefined; return await (${pageScript})("", ${JSON.stringify(ONLY)}, ${JSON.stringify(SIDEBAR)}, ${JSON.stringify(STYLE)});`;
  for (const size of SIZES) printResult(size, await runInRealProgram<PageResult>(size, script));
  process.exit(0);
}

const server = await serveBundle(bundle);
const browser = await launchChromium();
try {
  for (const size of SIZES) {
    const page = await openBenchPage(browser, server.url, size);
    let profile: { nodes: { id: number; callFrame: { functionName: string; url: string; lineNumber: number }; hitCount?: number }[]; samples: number[]; timeDeltas: number[] } | null = null;
    let traceEvents: TraceEvent[] = [];
    if (TRACE) {
      const cdp = await page.context().newCDPSession(page);
      cdp.on("Tracing.dataCollected", (e) => traceEvents.push(...(e.value as unknown as TraceEvent[])));
      await page.exposeFunction("benchTrace", async (on: boolean) => {
        if (on) await cdp.send("Tracing.start", { categories: "devtools.timeline,v8,blink.user_timing", transferMode: "ReportEvents" });
        else {
          const done = new Promise((r) => cdp.once("Tracing.tracingComplete", r));
          await cdp.send("Tracing.end");
          await done;
        }
      });
    } else if (PROFILE) {
      // A sampling CPU profile of the page's main thread while the named interaction runs.
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await page.exposeFunction("benchTrace", async (on: boolean) => {
        if (on) await cdp.send("Profiler.start");
        else profile = ((await cdp.send("Profiler.stop")) as { profile: typeof profile }).profile;
      });
    } else {
      await page.evaluate(() => ((window as any).benchTrace = async () => undefined));
    }
    const result = (await page.evaluate(`(${pageScript})(${JSON.stringify(PROFILE || TRACE)}, ${JSON.stringify(ONLY)}, ${JSON.stringify(SIDEBAR)}, ${JSON.stringify(STYLE)})`)) as PageResult;
    if (profile) printProfile(profile, size);
    if (TRACE) printTrace(traceEvents, size);
    printResult(size, result);
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}

// What the session record and the backups cost with three tabs of 10,000 topics in Chromium:
// the time of each session write and backup taken while the user keeps editing (work done on the
// page's one thread, which delays a frame when it is over a frame's budget), a trace of frame
// times during that editing, the time until a session write is stored, and a start with the three
// tabs restored until the active one is drawn.
// Run: npx tsx bench/session.bench.ts   (builds the test bundle into build/web-bench-session first)
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { layoutDocument } from "../core/layout";
import { launchChromium, serveBundle } from "../e2e/harness";
import { syntheticMap } from "./synthetic";

const SIZE = Number(process.env.SIZE ?? 10_000);
const EDIT_SECONDS = Number(process.env.EDIT_SECONDS ?? 12);
const SKIP_START = process.env.SKIP_START === "1";
const CHUNK = 1 << 20;

const bundle = join(import.meta.dirname, "..", "build", "web-bench-session");
execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench-session", "--logLevel", "warn", ...(process.env.PROFILE === "1" ? ["--minify", "false"] : [])], {
  cwd: join(import.meta.dirname, ".."),
  stdio: "inherit",
});

const server = await serveBundle(bundle);
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error(String(e)));
  await page.goto(server.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));

  for (let seed = 1; seed <= 3; seed++) {
    const text = JSON.stringify(layoutDocument(syntheticMap(SIZE, seed), 0));
    await page.evaluate(() => ((window as any).benchParts = []));
    for (let at = 0; at < text.length; at += CHUNK) await page.evaluate((part) => (window as any).benchParts.push(part), text.slice(at, at + CHUNK));
    await page.evaluate((n) => {
      const w = window as any;
      if (n > 1) w.nodeloomTest.run("newTab");
      w.nodeloomTest.loadMap(JSON.parse(w.benchParts.join("")), { asIs: true });
      w.nodeloomTest.run("updateFile", { fileName: `Map ${n}` });
      delete w.benchParts;
    }, seed);
  }

  // Continuous editing, one change of the active map every frame (its name: a new document each
  // time, with no layout to run, so the frame trace shows what the writes cost), first with the
  // session and backups off, then on with a backup every 10 s.
  const trace = (label: string, settings: Record<string, unknown>) =>
    page.evaluate(`(async () => {
      const t = window.nodeloomTest;
      const storage = t.editor.platform.storage;
      t.run("updateSettings", ${JSON.stringify(settings)});
      // The outline lists all 10,000 topics again after every edit; closed, the frames show the writes.
      t.patch(() => ({ sidebarOpen: false }));
      await storage.whenIdle();
      const writes = [];
      const setItem0 = storage.setItem.bind(storage);
      storage.setItem = (key, text) => {
        const issued = performance.now();
        const entry = { key: key.startsWith("nodeloom_backups") ? "backup" : key === "nodeloom_workspace_session_v1" ? "session" : key, mchars: +((typeof text === "string" ? text.length : text.reduce((n, p) => n + p.length, 0)) / 1e6).toFixed(2), storedMs: 0 };
        writes.push(entry);
        const written = setItem0(key, text);
        entry.syncMs = Math.round(performance.now() - issued);
        return written.then((ok) => { entry.storedMs = Math.round(performance.now() - issued); return ok; });
      };
      // Every task the editor's timers run (the session's and backups' firings and the slices
      // that follow them), timed with the promise jobs it queues.
      const timed = [];
      const timers = t.editor.platform.timers;
      const setTimeout0 = timers.setTimeout;
      timers.setTimeout = (callback, ms) => setTimeout0.call(timers, () => {
        const at = performance.now();
        callback();
        queueMicrotask(() => queueMicrotask(() => timed.push(performance.now() - at)));
      }, ms);
      // Each IndexedDB put of a piece, timed on the page's thread.
      const puts = [];
      const put0 = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        const at = performance.now();
        try { return put0.apply(this, args); } finally { puts.push(performance.now() - at); }
      };
      const longTasks = [];
      const observer = new PerformanceObserver((list) => { for (const e of list.getEntries()) longTasks.push(Math.round(e.duration)); });
      observer.observe({ type: "longtask" });
      const gaps = [];
      const end = performance.now() + ${EDIT_SECONDS} * 1000;
      let last = performance.now();
      let n = 0;
      while (performance.now() < end) {
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        gaps.push(now - last);
        last = now;
        t.run("updateFile", { fileName: "Map 3 edit " + n++ });
      }
      await storage.whenIdle();
      storage.setItem = setItem0;
      IDBObjectStore.prototype.put = put0;
      timers.setTimeout = setTimeout0;
      observer.disconnect();
      const sorted = [...gaps].sort((a, b) => a - b);
      const pick = (q) => +sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * q))].toFixed(1);
      return {
        label: ${JSON.stringify(label)},
        frames: gaps.length,
        median: pick(0.5), p95: pick(0.95), p99: pick(0.99), max: pick(1),
        over17: gaps.filter((g) => g > 17).length,
        over34: gaps.filter((g) => g > 34).length,
        writes,
        longTasks: longTasks.sort((a, b) => b - a).slice(0, 12),
        timerTasks: { count: timed.length, max: +Math.max(0, ...timed).toFixed(1), over8: timed.filter((d) => d > 8).length, over16: timed.filter((d) => d > 16).length },
        puts: { count: puts.length, max: +Math.max(0, ...puts).toFixed(1), median: +([...puts].sort((a, b) => a - b)[Math.floor(puts.length / 2)] ?? 0).toFixed(1) },
      };
    })()`);
  console.log(JSON.stringify(await trace("writes off", { restoreLastSession: false, backupEnabled: false })));
  // PROFILE=1 prints where the page's time went while the writes were on (self time by function).
  const cdp = process.env.PROFILE === "1" ? await context.newCDPSession(page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
    await cdp.send("Profiler.start");
  }
  const result = await trace("writes on", { restoreLastSession: true, backupEnabled: true, backupIntervalSeconds: 10 });
  if (cdp) {
    const { profile } = await cdp.send("Profiler.stop");
    const self = new Map<string, number>();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const dt = profile.timeDeltas ?? [];
    (profile.samples ?? []).forEach((id, i) => {
      const n = byId.get(id)!;
      const name = `${n.callFrame.functionName || "(anon)"} ${n.callFrame.url.split("/").pop()}:${n.callFrame.lineNumber}`;
      self.set(name, (self.get(name) ?? 0) + (dt[i] ?? 0) / 1000);
    });
    console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([n, ms]) => `${ms.toFixed(0).padStart(6)} ms  ${n}`).join("\n"));
  }
  console.log(JSON.stringify(result));

  if (SKIP_START) process.exit(0);
  // A new start of the editor on the stored record: restore until the active tab is drawn.
  await page.evaluate(() => (window as any).nodeloomBeforeClose());
  await page.reload();
  await page.waitForFunction(() => document.querySelector(".canvas-area .topic"), null, { timeout: 120_000 });
  const startup = await page.evaluate(
    () => new Promise<number>((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0))),
  );
  const restored = await page.evaluate(() => (window as any).nodeloomTest.state().workspace.tabs.length);
  console.log(`start with ${restored} tabs of ${SIZE} topics restored, until the active one is drawn: ${startup.toFixed(0)} ms after navigation`);
} finally {
  await browser.close();
  await server.close();
}

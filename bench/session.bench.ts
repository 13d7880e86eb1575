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
const CHUNK = 1 << 20;

const bundle = join(import.meta.dirname, "..", "build", "web-bench-session");
execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench-session", "--logLevel", "warn"], {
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

  const result = await page.evaluate(`(async () => {
    const t = window.nodeloomTest;
    const { storage, timers } = t.editor.platform;
    t.run("updateSettings", { backupIntervalSeconds: 5 });
    // Every timer callback and storage write is timed from here on.
    const fired = [];
    const setTimeout0 = timers.setTimeout;
    timers.setTimeout = (callback, ms) => setTimeout0.call(timers, () => {
      const start = performance.now();
      const writesBefore = writes.length;
      callback();
      fired.push({ ms: performance.now() - start, keys: writes.slice(writesBefore).map((w) => w.key) });
    }, ms);
    const writes = [];
    const setItem0 = storage.setItem.bind(storage);
    storage.setItem = (key, text) => {
      const issued = performance.now();
      const entry = { key: key.startsWith("nodeloom_backups") ? "backup" : key === "nodeloom_workspace_session_v1" ? "session" : key, chars: text.length, stored: 0 };
      writes.push(entry);
      return setItem0(key, text).then((ok) => { entry.stored = performance.now() - issued; return ok; });
    };

    // Continuous editing: one edit of the active map every frame (the title of a topic deep in it).
    const gaps = [];
    const doc = () => t.state().live.document;
    const id = Object.keys(doc().nodes)[5000];
    const end = performance.now() + ${EDIT_SECONDS} * 1000;
    let last = performance.now();
    let n = 0;
    while (performance.now() < end) {
      await new Promise((r) => requestAnimationFrame(r));
      const now = performance.now();
      gaps.push(now - last);
      last = now;
      t.run("updateNode", id, { text: "Edit " + n++ });
    }
    await t.editor.platform.storage.whenIdle();
    const sorted = [...gaps].sort((a, b) => a - b);
    return {
      edits: n,
      frames: { median: sorted[Math.floor(sorted.length / 2)], p95: sorted[Math.floor(sorted.length * 0.95)], max: sorted[sorted.length - 1], over16: gaps.filter((g) => g > 17).length, over33: gaps.filter((g) => g > 34).length },
      firings: fired.filter((f) => f.keys.length > 0).map((f) => ({ ms: +f.ms.toFixed(1), keys: f.keys.join("+") })),
      writes: writes.map((w) => ({ key: w.key, mchars: +(w.chars / 1e6).toFixed(2), storedMs: +w.stored.toFixed(0) })),
    };
  })()`);
  console.log(JSON.stringify(result, null, 1));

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

// What the key-value storage costs in Chromium's IndexedDB: opening it (every record is read into
// memory before the first render, backups included), one write of a large session record, and a
// drag that rewrites the session record on every frame. Run: npx tsx bench/storage.bench.ts
import { join } from "node:path";
import { build, type Rollup } from "vite";
import { launchChromium } from "../e2e/harness";

const origin = "http://localhost:8124";
const output = (await build({
  configFile: false,
  logLevel: "silent",
  root: join(import.meta.dirname, ".."),
  build: { write: false, lib: { entry: { storage: "ui/platform/indexedDbStorage.ts" }, formats: ["es"] } },
})) as Rollup.RollupOutput | Rollup.RollupOutput[];
const code = [output].flat()[0].output.find((item) => item.type === "chunk")!.code as string;

const browser = await launchChromium();
const context = await browser.newContext();
await context.route(`${origin}/**`, (route) =>
  new URL(route.request().url()).pathname === "/storage.js"
    ? route.fulfill({ contentType: "text/javascript", body: code })
    : route.fulfill({
        contentType: "text/html",
        body: '<!doctype html><script type="module">import * as s from "/storage.js"; window.lib = s;</script>',
      }),
);
const page = await context.newPage();
const load = async () => {
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => "lib" in window);
};
await load();

type Lib = typeof import("../ui/platform/indexedDbStorage");
const text = (chars: number) => `"${"地図のトピック、".repeat(Math.ceil(chars / 8)).slice(0, chars)}"`;

for (const megachars of [1, 3]) {
  const ms = await page.evaluate(
    async ([body]) => {
      const storage = await (window as unknown as { lib: Lib }).lib.openStorage();
      const start = performance.now();
      await storage.setItem("nodeloom_workspace_session_v1", body);
      return performance.now() - start;
    },
    [text(megachars * 1_000_000)],
  );
  console.log(`one session write of ${megachars} M characters: ${ms.toFixed(0)} ms`);
}

// A two-second drag at 60 frames per second over a 1 M character session record.
const drag = await page.evaluate(
  async ([body]) => {
    const storage = await (window as unknown as { lib: Lib }).lib.openStorage();
    const writes: Promise<boolean>[] = [];
    const calls: number[] = [];
    for (let frame = 0; frame < 120; frame++) {
      const record = body.slice(0, -2) + frame + '"';
      const start = performance.now();
      writes.push(storage.setItem("nodeloom_workspace_session_v1", record));
      calls.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
    const released = performance.now();
    await storage.whenIdle();
    const drain = performance.now() - released;
    calls.sort((a, b) => a - b);
    const median = calls[calls.length >> 1];
    return { median, longest: calls[calls.length - 1], drain, ok: (await Promise.all(writes)).every(Boolean) };
  },
  [text(1_000_000)],
);
console.log(
  `drag of 120 frames over a 1 M character session: setItem call median ${drag.median.toFixed(2)} ms, ` +
    `longest ${drag.longest.toFixed(2)} ms; ` +
    `idle ${drag.drain.toFixed(0)} ms after the last frame, all writes reported ${drag.ok ? "stored" : "FAILED"}`,
);

for (const records of [10, 50]) {
  await page.evaluate(
    async ([count, body]) => {
      const storage = await (window as unknown as { lib: Lib }).lib.openStorage();
      for (let i = 0; i < count; i++) storage.setItem(`nodeloom_backups_v1:n_${i}_0`, body);
      await storage.whenIdle();
    },
    [records, text(1_000_000)] as const,
  );
  await load();
  const ms = await page.evaluate(async () => {
    const start = performance.now();
    await (window as unknown as { lib: Lib }).lib.openStorage();
    return performance.now() - start;
  });
  console.log(`open with ${records} backup lists of 1 M characters each: ${ms.toFixed(0)} ms`);
}

await browser.close();

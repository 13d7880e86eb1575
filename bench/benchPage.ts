// What the Chromium benchmarks share: a test bundle of their own, built from the tree as it stands
// (so figures never come from a stale build or one a test run is replacing), and a page holding a
// synthetic map laid out left to right, sent in pieces (one evaluate call of many megabytes
// crashes the page) and parsed into `window.benchMap`.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { HostProcess } from "../e2e/smoke/hostProcess";
import { layoutDocument } from "../core/layout";
import { benchTopics, syntheticMap } from "./synthetic";

const CHUNK = 1 << 20;

/** Builds the test bundle into build/web-bench (with any further Vite arguments) and answers its folder. */
export function buildBenchBundle(extra: readonly string[] = []): string {
  execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench", "--logLevel", "warn", ...extra], {
    cwd: join(import.meta.dirname, ".."),
    stdio: "inherit",
  });
  return join(import.meta.dirname, "..", "build", "web-bench");
}

/**
 * Puts a laid-out synthetic map of `size` topics into a page as `window.benchMap`, and the topics
 * the edit benchmarks work on as `window.benchTopics`. `run` evaluates a script in the page; the
 * map goes in pieces, as one evaluation of many megabytes crashes the page.
 */
export async function sendBenchMap(size: number, run: (script: string) => Promise<unknown>): Promise<void> {
  const doc = layoutDocument(syntheticMap(size), 0);
  await run(`window.benchTopics = ${JSON.stringify(benchTopics(doc))}; window.benchParts = [];`);
  const text = JSON.stringify(doc);
  for (let at = 0; at < text.length; at += CHUNK) await run(`window.benchParts.push(${JSON.stringify(text.slice(at, at + CHUNK))});`);
  await run(`window.benchMap = JSON.parse(window.benchParts.join("")); delete window.benchParts;`);
}

/**
 * A 1280 × 800 page of the bundle with the test hooks ready, a map of `size` topics in
 * `window.benchMap` and the topics the edit benchmarks work on in `window.benchTopics`.
 */
export async function openBenchPage(browser: Browser, url: string, size: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on("crash", () => console.error(`page crashed at ${size} topics`));
  page.on("pageerror", (e) => console.error(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
  await sendBenchMap(size, (script) => page.evaluate(script));
  return page;
}

/**
 * Runs `script` (a function body) in the real program, the test build in its own window under
 * $DISPLAY, once `window.benchMap` and `window.benchTopics` hold a map of `size` topics there as
 * `openBenchPage` puts them into Chromium; answers what the script returns and stops the program.
 */
export async function runInRealProgram<T>(size: number, script: string): Promise<T> {
  if (!process.env.DISPLAY) throw new Error("REAL=1 runs the real program under the display in $DISPLAY (start an Xvfb)");
  const host = new HostProcess();
  try {
    await host.ready();
    await host.hooksReady(".canvas-area");
    await sendBenchMap(size, (text) => host.evaluate(text));
    return await host.evaluate<T>(script);
  } finally {
    await host.stop();
  }
}

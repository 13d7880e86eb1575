// What the Chromium benchmarks share: a test bundle of their own, built from the tree as it stands
// (so figures never come from a stale build or one a test run is replacing), and a page holding a
// synthetic map laid out left to right, sent in pieces (one evaluate call of many megabytes
// crashes the page) and parsed into `window.benchMap`.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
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
 * A 1280 × 800 page of the bundle with the test hooks ready, a map of `size` topics in
 * `window.benchMap` and the topics the edit benchmarks work on in `window.benchTopics`.
 */
export async function openBenchPage(browser: Browser, url: string, size: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on("crash", () => console.error(`page crashed at ${size} topics`));
  page.on("pageerror", (e) => console.error(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
  const doc = layoutDocument(syntheticMap(size), 0);
  await page.evaluate((topics) => ((window as any).benchTopics = topics), benchTopics(doc));
  const text = JSON.stringify(doc);
  await page.evaluate(() => ((window as any).benchParts = []));
  for (let at = 0; at < text.length; at += CHUNK) await page.evaluate((part) => (window as any).benchParts.push(part), text.slice(at, at + CHUNK));
  await page.evaluate(() => {
    const w = window as any;
    w.benchMap = JSON.parse(w.benchParts.join(""));
    delete w.benchParts;
  });
  return page;
}

// What every Chromium journey file starts with: the test bundle served on a free port and one
// Chromium for the file's journeys, both closed after them; a folder for screenshots; a wait for
// the next painted frames.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium, serveBundle, testBundle } from "./harness";

export const shots = join(import.meta.dirname, "..", "build", "screenshots");
mkdirSync(shots, { recursive: true });

/** Registers the file's set-up and tear-down; the getters answer once the set-up has run. */
export function journeyBrowser(bundle: string = testBundle): { readonly browser: Browser; readonly url: string } {
  let browser: Browser | undefined;
  let server: { url: string; close: () => Promise<void> } | undefined;
  beforeAll(async () => {
    server = await serveBundle(bundle);
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });
  return {
    get browser() {
      return browser!;
    },
    get url() {
      return server!.url;
    },
  };
}

/** Resolves once two more frames have been painted. */
export const frames = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { join } from "node:path";
import { build, type Rollup } from "vite";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { launchChromium, trackErrors } from "./harness";

// The storage and settings modules run here against Chromium's real IndexedDB. They are bundled
// on the fly into memory and served by request interception under a local origin (a secure
// context, as the editor's own origin is), so the test needs neither the editor's bundle nor a
// server.

const origin = "http://localhost:8123";
const root = join(import.meta.dirname, "..");
const files = new Map<string, string>();

const page$ = `<!doctype html><meta charset="utf-8"><script type="module">
import * as storage from "/storage.js";
import * as settings from "/settings.js";
window.lib = { storage, settings };
</script>`;

let browser: Browser;

beforeAll(async () => {
  const output = (await build({
    configFile: false,
    logLevel: "silent",
    root,
    build: {
      write: false,
      minify: false,
      lib: { entry: { storage: "ui/platform/indexedDbStorage.ts", settings: "workspace/settings.ts" }, formats: ["es"] },
    },
  })) as Rollup.RollupOutput | Rollup.RollupOutput[];
  for (const out of [output].flat()) {
    for (const item of out.output) if (item.type === "chunk") files.set(`/${item.fileName}`, item.code);
  }
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

/** A fresh profile with the test page loaded; `restart` reloads it as a new start of the editor. */
async function session(): Promise<{ context: BrowserContext; page: Page; errors: string[]; restart: () => Promise<void> }> {
  const context = await browser.newContext();
  await context.route(`${origin}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === "/") return route.fulfill({ contentType: "text/html", body: page$ });
    const code = files.get(path);
    return code === undefined ? route.fulfill({ status: 404 }) : route.fulfill({ contentType: "text/javascript", body: code });
  });
  const page = await context.newPage();
  const errors = trackErrors(page);
  const restart = async () => {
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => "lib" in window);
  };
  await restart();
  return { context, page, errors, restart };
}

type Lib = { storage: typeof import("../ui/platform/indexedDbStorage"); settings: typeof import("../workspace/settings") };
declare global {
  interface Window {
    lib: Lib;
  }
}

/** The database as the browser holds it, read without our module: every store's records. */
function rawRecords(page: Page) {
  return page.evaluate(async () => {
    const databases = (await indexedDB.databases()).map((d) => `${d.name}@${d.version}`);
    const db = await new Promise<IDBDatabase>((resolve, reject) => {
      const request = indexedDB.open("nodeloom");
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const stores = [...db.objectStoreNames];
    const read = <T,>(request: IDBRequest<T>) =>
      new Promise<T>((resolve, reject) => {
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    const records: Record<string, Record<string, unknown>> = {};
    for (const name of stores) {
      const store = db.transaction(name).objectStore(name);
      const keys = (await read(store.getAllKeys())) as string[];
      const values = (await read(store.getAll())) as unknown[];
      records[name] = {};
      keys.forEach((key, i) => (records[name][key] = values[i]));
    }
    db.close();
    return { databases, stores, records };
  });
}

/** Keys as stored, pieces of a long record shown as "key#piece". */
const shownKeys = (records: Record<string, unknown>) =>
  Object.keys(records)
    .map((key) => (key.includes("\u0000") ? `${key.split("\u0000")[0]}#piece` : key))
    .sort();

describe("IndexedDB storage in Chromium", () => {
  it("keeps records written in order across a restart, under exactly their keys", async () => {
    const { context, page, errors, restart } = await session();
    const results = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      const big = "地図".repeat(1_500_000);
      const writes = [
        storage.setItem("nodeloom_workspace_session_v1", '{"tabs":[]}'),
        storage.setItem("nodeloom_backups_v1:n_1_1", "[]"),
        storage.setItem("nodeloom_workspace_session_v1", big),
        storage.removeItem("nodeloom_backups_v1:n_1_1"),
        storage.setItem("nodeloom_backups_v1:n_2_2", '[{"ts":1}]'),
        storage.setItem("nodeloom_backups_v1:n_2_2", '[{"ts":2},{"ts":1}]'),
      ];
      // What the desktop host awaits before closing the window: every write above has finished.
      const settled = writes.map(() => false);
      writes.forEach((write, i) => write.then(() => (settled[i] = true)));
      await (window as unknown as { nodeloomBeforeClose: () => Promise<void> }).nodeloomBeforeClose();
      await Promise.resolve();
      return settled.every(Boolean) ? Promise.all(writes) : settled;
    });
    expect(results).toEqual([true, true, true, true, true, true]);

    await restart();
    const reread = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      const session = storage.getItem("nodeloom_workspace_session_v1");
      return {
        sessionIntact: session === "地図".repeat(1_500_000),
        first: storage.getItem("nodeloom_backups_v1:n_1_1"),
        second: storage.getItem("nodeloom_backups_v1:n_2_2"),
      };
    });
    expect(reread).toEqual({ sessionIntact: true, first: null, second: '[{"ts":2},{"ts":1}]' });

    // Backups have a store of their own; the long session text is stored in pieces (23 of 128 K).
    const raw = await rawRecords(page);
    expect(raw.databases).toEqual(["nodeloom@2"]);
    expect(raw.stores).toEqual(["backups", "records"]);
    expect(shownKeys(raw.records.backups)).toEqual(["nodeloom_backups_v1:n_2_2"]);
    expect(shownKeys(raw.records.records)).toEqual(["nodeloom_workspace_session_v1", ...Array(23).fill("nodeloom_workspace_session_v1#piece")]);
    expect(errors).toEqual([]);
    await context.close();
  });

  it("a long write that fails halfway leaves the last complete text, and its stray pieces go", async () => {
    const { context, page, restart } = await session();
    const outcome = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      await storage.setItem("nodeloom_workspace_session_v1", "A".repeat(3_000_000));
      // The store fills up after a few pieces of the next text have gone in.
      const put = IDBObjectStore.prototype.put;
      let calls = 0;
      IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore["put"]>) {
        if (++calls > 5) throw new DOMException("full", "QuotaExceededError");
        return put.apply(this, args);
      };
      const written = await storage.setItem("nodeloom_workspace_session_v1", "B".repeat(3_000_000));
      IDBObjectStore.prototype.put = put;
      return { written, read: storage.getItem("nodeloom_workspace_session_v1")?.slice(0, 1) };
    });
    expect(outcome).toEqual({ written: false, read: "A" });
    await restart();
    const kept = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      const text = storage.getItem("nodeloom_workspace_session_v1") ?? "";
      return { length: text.length, as: text === "A".repeat(3_000_000) };
    });
    expect(kept).toEqual({ length: 3_000_000, as: true });
    await page.waitForTimeout(200);
    expect(shownKeys((await rawRecords(page)).records.records)).toEqual(["nodeloom_workspace_session_v1", ...Array(23).fill("nodeloom_workspace_session_v1#piece")]);
    await context.close();
  });

  it("writes the settings record on a first start and reads the change back at the next", async () => {
    const { context, page, errors, restart } = await session();
    const first = await page.evaluate(async () => {
      const { storage: s, settings: lib } = window.lib;
      const storage = await s.openStorage();
      const { settings, written } = lib.persistSettings(storage, lib.loadSettings(storage));
      await written;
      const change = lib.persistSettings(storage, lib.mergeSettings(settings, { darkMode: true, locale: "en" }));
      return { ok: await change.written, text: JSON.stringify(change.settings) };
    });
    expect(first.ok).toBe(true);

    await restart();
    const loaded = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      return JSON.stringify(window.lib.settings.loadSettings(storage));
    });
    expect(loaded).toBe(first.text);
    expect((await rawRecords(page)).records.records).toEqual({ nodeloom_settings: first.text });
    expect(errors).toEqual([]);
    await context.close();
  });

  /** A fresh profile whose origin may store about 512 KiB, and random text well beyond that. */
  async function smallStore() {
    const started = await session();
    // Chromium takes the quota into account only when it is set before the origin first stores anything.
    const cdp = await started.context.newCDPSession(started.page);
    await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 512 * 1024 });
    await started.page.evaluate(() => {
      // Random text, so that the browser cannot shrink it by compressing.
      const bytes = new Uint8Array(3_000_000);
      for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
      (window as unknown as { tooBig: string }).tooBig = Array.from(bytes, (b) => b.toString(36)).join("");
    });
    return started;
  }

  it("reports a write beyond a full store as failed and reads back what the store holds", async () => {
    const { context, page, restart } = await smallStore();
    await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      await storage.setItem("nodeloom_workspace_session_v1", "small");
    });
    const outcome = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      // Written in this run, so only the write's own success tells that the store holds it.
      const written = await storage.setItem("nodeloom_workspace_session_v1", "medium");
      const big = storage.setItem("nodeloom_workspace_session_v1", (window as unknown as { tooBig: string }).tooBig);
      const after = storage.setItem("nodeloom_settings", "{}");
      return { written, big: await big, after: await after, read: storage.getItem("nodeloom_workspace_session_v1") };
    });
    expect(outcome).toEqual({ written: true, big: false, after: true, read: "medium" });

    await restart();
    const reread = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      return [storage.getItem("nodeloom_workspace_session_v1"), storage.getItem("nodeloom_settings")];
    });
    expect(reread).toEqual(["medium", "{}"]);
    await context.close();
  });

  it("never writes a waiting write that a newer one to the same key replaced", async () => {
    const { context, page, restart } = await smallStore();
    // The middle write would fail if it went out; replaced while it waits, it succeeds with the last.
    const outcome = await page.evaluate(async () => {
      const storage = await window.lib.storage.openStorage();
      const writes = [
        storage.setItem("nodeloom_workspace_session_v1", "first"),
        storage.setItem("nodeloom_workspace_session_v1", (window as unknown as { tooBig: string }).tooBig),
        storage.setItem("nodeloom_workspace_session_v1", "last"),
      ];
      return Promise.all(writes);
    });
    expect(outcome).toEqual([true, true, true]);
    await restart();
    expect((await rawRecords(page)).records.records).toEqual({ nodeloom_workspace_session_v1: "last" });
    await context.close();
  });
});

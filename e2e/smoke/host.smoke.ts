import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HostProcess, generatedDir, productionBinary, screenshot, screenshotDir, sleep, testBinary, waitFor, windowGeometry } from "./hostProcess";
import { packedStore } from "./packedStore";

describe("the nodeloom window", () => {
  let host: HostProcess;

  beforeAll(async () => {
    host = new HostProcess();
    await host.ready();
  });
  afterAll(() => host.stop());

  it("opens titled Nodeloom at 1280 × 800 with the page from its store", async () => {
    expect(windowGeometry("Nodeloom")).toEqual({ width: 1280, height: 800 });
    const page = await host.evaluate<Record<string, unknown>>(`
      await new Promise((r) => setTimeout(r, 500));
      return {
        href: location.href,
        lang: document.documentElement.lang,
        description: document.querySelector('meta[name="description"]')?.content,
        icon: document.querySelector('link[rel="icon"]')?.getAttribute("href"),
        roots: document.querySelectorAll(".workspace-root").length,
        scheme: getComputedStyle(document.querySelector(".workspace-root")).colorScheme,
        accent: getComputedStyle(document.querySelector(".workspace-root")).getPropertyValue("--accent").trim(),
        choosers: [...document.querySelectorAll('input[type="file"]')].filter((i) => i.hidden).length,
        zoom: window.devicePixelRatio,
      };`);
    expect(page).toEqual({
      href: "nodeloom://app/index.html",
      lang: "ja",
      description: "Nodeloom desktop app",
      icon: "/favicon.png",
      roots: 1,
      scheme: "light",
      accent: "#0071e3",
      choosers: 3,
      zoom: 1,
    });
    // The interface draws its first screen once its storage is open.
    await host.evaluate(`
      for (let i = 0; i < 50 && !document.querySelector(".workspace-root").childElementCount; i++)
        await new Promise((r) => setTimeout(r, 100));
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300)));`);
    const shot = join(screenshotDir, "window.png");
    screenshot(shot);
    // The web view really painted the page: a window that paints nothing shows one flat colour.
    const colours = execFileSync("convert", [shot, "-crop", "1280x800+0+0", "-format", "%k", "info:"], { encoding: "utf8" });
    expect(Number(colours)).toBeGreaterThan(16);
  });

  it("serves the final policy in the page and its header, and icons from one body", async () => {
    const served = await host.evaluate<{ meta: string; header: string; type: string; same: boolean; sizes: number[] }>(`
      const response = await fetch("/");
      const bytes = async (p) => new Uint8Array(await (await fetch(p)).arrayBuffer());
      const [a, b] = [await bytes("/favicon.png"), await bytes("/icon-512.png")];
      const size = async (p) => (await createImageBitmap(await (await fetch(p)).blob())).width;
      return {
        meta: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        header: response.headers.get("content-security-policy"),
        type: response.headers.get("content-type"),
        same: a.length > 0 && a.length === b.length && a.every((x, i) => x === b[i]),
        sizes: [await size("/favicon.png"), await size("/icon-192.png"), await size("/app-icon.png")],
      };`);
    expect(served.meta).toMatch(/^default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'( 'sha256-[A-Za-z0-9+/]{43}=')+; connect-src 'self'; base-uri 'none'; form-action 'none'$/);
    expect(served.header).toBe(served.meta);
    expect(served.type).toBe("text/html");
    expect(served.same).toBe(true);
    expect(served.sizes).toEqual([512, 192, 128]);
  });

  it("does not run an inline script whose hash the policy lacks", async () => {
    const ran = await host.evaluate(`
      const script = document.createElement("script");
      script.textContent = "window.__smokeProbe = 1";
      document.head.append(script);
      await new Promise((r) => setTimeout(r, 100));
      return window.__smokeProbe ?? null;`);
    expect(ran).toBeNull();
    await waitFor(() => host.stderr.some((l) => l.includes("[securitypolicyviolation] script-src")));
  });

  it("keeps the view on its own origin when a script tries to leave it", async () => {
    await host.evaluate(`window.__sameDocument = true;`);
    for (const address of ["https://example.com/", "file:///etc/hostname"]) {
      await host.evaluate(`location.href = ${JSON.stringify(address)};`);
      await sleep(300);
      expect(await host.evaluate("return [location.href, window.__sameDocument]")).toEqual([
        "nodeloom://app/index.html",
        true,
      ]);
    }
  });

  it("answers an unknown path with the page skeleton and one notice", async () => {
    const same = await host.evaluate(`
      const text = async (p) => (await fetch(p)).text();
      return (await text("/no/such")) === (await text("/index.html"));`);
    expect(same).toBe(true);
    expect(host.stderr.filter((l) => l.includes('"no/such"'))).toEqual(['nodeloom: asset "no/such" not found, serving "index.html"']);
  });

  it("writes inside the scope and refuses outside it with the path named", async () => {
    const { documents, home, outside } = host.folders;
    const target = join(documents, "map.nloom");
    writeFileSync(target, "x".repeat(500));
    const results = await host.evaluate<unknown[]>(`
      const host = window.nodeloomHost;
      const attempt = (path, text) => host.writeTextToFile(path, text).then(() => "ok", (e) => e.message);
      // Overlapping requests are each answered on their own.
      return Promise.all([
        attempt(${JSON.stringify(target)}, "{\\"t\\":\\"日本\\"}"),
        attempt(${JSON.stringify(join(outside, "map.nloom"))}, "x"),
        attempt(${JSON.stringify(join(documents, "sub", "map.nloom"))}, "x"),
        attempt(${JSON.stringify(join(home, ".hidden"))}, "x"),
        attempt(${JSON.stringify(join(home, "note.txt"))}, "home"),
      ]);`);
    expect(results[0]).toBe("ok");
    expect(readFileSync(target, "utf8")).toBe('{"t":"日本"}');
    expect(results[1]).toBe(`Path is outside the allowed folders: ${join(outside, "map.nloom")}`);
    expect(results[2]).toBe(`Path is outside the allowed folders: ${join(documents, "sub", "map.nloom")}`);
    expect(results[3]).toBe(`Path is outside the allowed folders: ${join(home, ".hidden")}`);
    expect(results[4]).toBe("ok");
  });

  it("adds the dialog's path to the scope exactly as chosen, and cancel answers null", async () => {
    const chosen = join(host.folders.outside, "plan");
    host.answerSaveDialog(chosen);
    host.answerSaveDialog(null);
    const answers = await host.evaluate<unknown[]>(`
      const filters = [{ name: "Nodeloom File", extensions: ["nloom"] }];
      const path = await window.nodeloomHost.chooseSavePath(filters);
      await window.nodeloomHost.writeTextToFile(path, "saved");
      return [path, await window.nodeloomHost.chooseSavePath(filters)];`);
    expect(answers).toEqual([chosen, null]);
    expect(readFileSync(chosen, "utf8")).toBe("saved");
  });

  it("shows the native save dialog: a typed name comes back without an extension, Escape answers null", async () => {
    const typed = join(host.folders.documents, "typed-name");
    const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();
    const openDialog = () =>
      host.evaluate(`
        window.__dialogAnswer = "pending";
        window.nodeloomHost.chooseSavePath([{ name: "Nodeloom File", extensions: ["nloom"] }])
          .then((path) => { window.__dialogAnswer = path; });`);
    const dialogWindow = async () => {
      const id = await waitFor(() => {
        try {
          return xdotool("search", "--onlyvisible", "--name", "^Save$").split("\n")[0];
        } catch {
          return undefined;
        }
      });
      await sleep(500);  // mapped is not yet ready for keys
      xdotool("windowfocus", "--sync", id);
      return id;
    };
    const answer = async () => {
      for (let i = 0; i < 100; i++) {
        const value = await host.evaluate("return window.__dialogAnswer");
        if (value !== "pending") return value;
        await sleep(100);
      }
      throw new Error("the dialog never answered");
    };

    await openDialog();
    await dialogWindow();
    xdotool("key", "ctrl+a");
    xdotool("type", "--delay", "20", typed);
    await sleep(500); // let the name entry settle its completion first
    xdotool("key", "Return");
    expect(await answer()).toBe(typed);
    await host.evaluate(`await window.nodeloomHost.writeTextToFile(${JSON.stringify(typed)}, "typed")`);
    expect(readFileSync(typed, "utf8")).toBe("typed");

    await openDialog();
    await dialogWindow();
    xdotool("key", "Escape");
    expect(await answer()).toBeNull();
  });

  it("gives a download of an existing name the first free name", async () => {
    const { downloads } = host.folders;
    writeFileSync(join(downloads, "report.txt"), "old");
    await host.evaluate(`
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["new"], { type: "text/plain" }));
      link.download = "report.txt";
      document.body.append(link);
      link.click();
      link.remove();`);
    const copy = join(downloads, "report (1).txt");
    await waitFor(() => existsSync(copy) && readFileSync(copy, "utf8") === "new");
    expect(readFileSync(join(downloads, "report.txt"), "utf8")).toBe("old");
  });
});

describe("closing the window", () => {
  it("lets the page finish its pending writes, then ends the process", async () => {
    const host = new HostProcess();
    try {
      await host.ready();
      const marker = join(host.folders.documents, "flushed.txt");
      // The interface registers its own handler once its storage is open; ours runs after it,
      // whenever that happens.
      await host.evaluate(`
        let appHandler = window.nodeloomBeforeClose;
        const ours = () => new Promise((resolve) => setTimeout(() =>
          window.nodeloomHost.writeTextToFile(${JSON.stringify(marker)}, "flushed").then(resolve), 300));
        Object.defineProperty(window, "nodeloomBeforeClose", {
          configurable: true,
          set(handler) { appHandler = handler; },
          get() { return async () => { await appHandler?.(); await ours(); }; },
        });`);
      host.close();
      expect(await host.exited).toBe(0);
      expect(existsSync(marker) ? readFileSync(marker, "utf8") : host.stderr.join("\n")).toBe("flushed");
    } finally {
      await host.stop();
    }
  });
});

describe("the production executable", () => {
  it("carries none of the test build's automation", () => {
    const binary = readFileSync(productionBinary, "latin1");
    for (const hook of ["nodeloomConsole", "save-answer"]) expect(binary.includes(hook)).toBe(false);
    expect(binary.includes("nodeloomHost")).toBe(true);
  });

  it("packs the bundle without the page's test hooks; the test build packs the one with them", () => {
    // The store is compressed, so the bodies are read back and searched decompressed.
    const hooked = (store: Map<string, Buffer>) =>
      [...store].filter(([, body]) => /nodeloomTest|installTestHooks/.test(body.toString("latin1"))).map(([path]) => path);
    const production = packedStore(productionBinary, join(generatedDir, "asset_data.cpp"));
    const test = packedStore(testBinary, join(generatedDir, "asset_data_e2e.cpp"));
    expect([...production.keys()].filter((p) => p.endsWith(".js")).length).toBeGreaterThan(0);
    expect(hooked(production)).toEqual([]);
    expect(hooked(test)).toEqual(expect.arrayContaining([expect.stringMatching(/^\/static\/testHooks-.*\.js$/)]));
  });
});

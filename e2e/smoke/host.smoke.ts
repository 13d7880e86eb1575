import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { HostProcess, generatedDir, productionBinary, screenshot, screenshotDir, sleep, testBinary, waitFor, windowGeometry, windowId } from "./hostProcess";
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
    // The desktop entry's StartupWMClass names this class.
    expect(execFileSync("xprop", ["-id", windowId("Nodeloom"), "WM_CLASS"], { encoding: "utf8" }).trim()).toBe(
      'WM_CLASS(STRING) = "nodeloom", "nodeloom"',
    );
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

  it("keeps the view on its own page whatever tries to move it", async () => {
    await host.evaluate(`window.__sameDocument = true;`);
    const blob = `URL.createObjectURL(new Blob(["<p>gone</p>"], { type: "text/html" }))`;
    const attempts = {
      "script to https": `location.href = "https://example.com/";`,
      "script to file": `location.href = "file:///etc/hostname";`,
      "script to blob": `location.href = ${blob};`,
      "script to data": `location.href = "data:text/html,<p>gone</p>";`,
      "script to about:blank": `location.href = "about:blank";`,
      "link to about:blank": `
        const a = document.createElement("a");
        a.href = "about:blank";
        document.body.append(a);
        a.click();
        a.remove();`,
      "form to blob": `
        const form = document.createElement("form");
        form.method = "get";
        form.action = ${blob};
        document.body.append(form);
        form.submit();
        form.remove();`,
      "meta refresh to about:blank": `
        const meta = document.createElement("meta");
        meta.httpEquiv = "refresh";
        meta.content = "0;url=about:blank";
        document.head.append(meta);`,
    };
    for (const [name, script] of Object.entries(attempts)) {
      await host.evaluate(script);
      await sleep(400);
      expect([name, await host.evaluate("return [location.href, window.__sameDocument]")]).toEqual([
        name,
        ["nodeloom://app/index.html", true],
      ]);
    }
  });

  it("shows no WebKit menu on right-click; the page still hears the click", async () => {
    const popups = () => {
      // GTK's menus are mapped override-redirect windows of the program's class.
      try {
        return execFileSync("xdotool", ["search", "--onlyvisible", "--class", "nodeloom"], { encoding: "utf8" })
          .trim()
          .split("\n").length;
      } catch {
        return 0;
      }
    };
    await host.evaluate(`window.__menus = 0; document.addEventListener("contextmenu", () => window.__menus++);`);
    const before = popups();
    execFileSync("xdotool", ["mousemove", "--window", windowId("Nodeloom"), "640", "400", "click", "3"]);
    await sleep(700);
    const after = popups();
    execFileSync("xdotool", ["key", "Escape"]);
    expect(after).toBe(before);
    expect(await host.evaluate("return window.__menus")).toBe(1);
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

  it("applies one file's writes in the order asked and writes the text whole", async () => {
    const target = join(host.folders.documents, "order.nloom");
    const answers = await host.evaluate<string[]>(`
      const path = ${JSON.stringify(target)};
      const write = (text) => window.nodeloomHost.writeTextToFile(path, text);
      // The older text is large, so it is usually still being written when the newer ones arrive.
      return Promise.all([write("o".repeat(20_000_000)), write("newer"), write("newest \\u0000 NUL \\ud800 lone")]);`);
    // Whether the older ones were still waiting when a newer one came (and were skipped) depends
    // on timing; the newest is always written last.
    expect(["written", "superseded"]).toContain(answers[0]);
    expect(["written", "superseded"]).toContain(answers[1]);
    expect(answers[2]).toBe("written");
    expect(readFileSync(target)).toEqual(Buffer.from("newest \u0000 NUL \uFFFD lone", "utf8"));
  });

  it("never truncates: a path with NUL or a trailing slash and text that is not UTF-8 are refused", async () => {
    const { documents } = host.folders;
    const results = await host.evaluate<unknown[]>(`
      const attempt = (promise) => promise.then((outcome) => outcome ?? "ok", (e) => e.message);
      const host = window.nodeloomHost;
      return Promise.all([
        attempt(host.writeTextToFile(${JSON.stringify(join(documents, "a.nloom"))} + "\\u0000.txt", "x")),
        attempt(host.writeTextToFile(${JSON.stringify(join(documents, "folder") + "/")}, "x")),
        // Straight to the channel, past the page's own clean-up of lone surrogates.
        attempt(window.webkit.messageHandlers.nodeloomHost.postMessage(
          { cmd: "writeTextToFile", path: ${JSON.stringify(join(documents, "raw.nloom"))}, contents: "a\\ud800b" })),
      ]);`);
    expect(results[0]).toBe(`Path contains a NUL character: ${join(documents, "a.nloom")}\\0.txt`);
    expect(results[1]).toBe(`Path names a folder, not a file: ${join(documents, "folder")}/`);
    expect(existsSync(join(documents, "a.nloom"))).toBe(false);
    // WebKit hands the host the text's bytes; whatever they are, the file is never cut short.
    if (results[2] === "written") expect(readFileSync(join(documents, "raw.nloom"), "utf8")).toBe("a\uFFFDb");
    else expect(results[2]).toBe(`Failed to write ${join(documents, "raw.nloom")}: the text is not valid UTF-8`);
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
    // The grant keeps its case: the same name in capitals is another file.
    const capitals = join(host.folders.outside, "PLAN");
    expect(
      await host.evaluate(`return window.nodeloomHost.writeTextToFile(${JSON.stringify(capitals)}, "x").then(() => "ok", (e) => e.message)`),
    ).toBe(`Path is outside the allowed folders: ${capitals}`);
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

  it("lands a download named with a slash and a control character under a safe name", async () => {
    const { downloads } = host.folders;
    await host.evaluate(`
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["safe"], { type: "text/plain" }));
      link.download = "a/b\\u0001.txt";
      document.body.append(link);
      link.click();
      link.remove();`);
    const landed = join(downloads, "a_b.txt");
    await waitFor(() => existsSync(landed) && readFileSync(landed, "utf8") === "safe");
    // Named as an attribute of a link that never joins the document.
    await host.evaluate(`
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["also safe"], { type: "text/plain" }));
      link.setAttribute("download", "c\\\\d/e.txt");
      link.click();`);
    const second = join(downloads, "c_d_e.txt");
    await waitFor(() => existsSync(second) && readFileSync(second, "utf8") === "also safe");
    expect(await host.evaluate("return [location.href, typeof window.nodeloomHost]")).toEqual([
      "nodeloom://app/index.html",
      "object",
    ]);
    expect(host.stderr.filter((line) => line.includes("web process"))).toEqual([]);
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

describe("closing with a save on its way to the disk", () => {
  it("waits for the write before the process ends", async () => {
    const host = new HostProcess();
    try {
      await host.ready();
      const target = join(host.folders.documents, "in-flight.nloom");
      // The request reaches the host before this script's answer does, so before the close.
      await host.evaluate(`window.nodeloomHost.writeTextToFile(${JSON.stringify(target)}, "w".repeat(60_000_000));`);
      host.close();
      expect(await host.exited).toBe(0);
      expect(existsSync(target) ? statSync(target).size : host.stderr.join("\n")).toBe(60_000_000);
    } finally {
      await host.stop();
    }
  });
});

describe("a crashed web process", () => {
  it("is logged and the page comes back", async () => {
    const host = new HostProcess();
    try {
      await host.ready();
      const web = execFileSync("pgrep", ["-P", String(host.pid), "-f", "WebKitWebProcess"], { encoding: "utf8" })
        .trim()
        .split("\n");
      expect(web).toHaveLength(1);
      process.kill(Number(web[0]), "SIGKILL");
      await waitFor(() => host.loads >= 2, 20_000);
      expect(await host.evaluate("return location.href")).toBe("nodeloom://app/index.html");
      expect(host.stderr).toContain("nodeloom: the web process crashed; reloading the page");
    } finally {
      await host.stop();
    }
  });
});

describe("a file-size limit", () => {
  it("fails the write with an error instead of killing the program", async () => {
    // WebKit carries large messages in shared memory that the limit caps too, so the text is
    // CJK: about 2 MB on its way to the host, 3 MB as UTF-8 in the file.
    const host = new HostProcess(testBinary, { fileSizeLimitKiB: 2600 });
    try {
      await host.ready();
      const { documents } = host.folders;
      const target = join(documents, "big.nloom");
      const error = await Promise.race([
        host.evaluate(`
          return window.nodeloomHost.writeTextToFile(${JSON.stringify(target)}, "語".repeat(1_000_000))
            .then(() => "ok", (e) => e.message);`),
        host.exited.then((code) => `the program ended (${code})`),
      ]);
      expect(error).toMatch(new RegExp(`^Failed to write ${target}: File too large`));
      expect(await host.evaluate("return 1 + 1")).toBe(2);
      expect(readdirSync(documents)).toEqual([]);  // neither the file nor a temporary one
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

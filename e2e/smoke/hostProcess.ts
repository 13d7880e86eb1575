import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const repo = join(import.meta.dirname, "..", "..");
/**
 * The JSC_ and WEBKIT_ variables of this process: JavaScriptCore's and WebKit's options, which
 * reach the page's engine, so a benchmark of the real program can run under its sampling profiler
 * (JSC_useSamplingProfiler=1 JSC_samplingProfilerPath=DIR), log its collections (JSC_logGC=1) or
 * try another way of painting (WEBKIT_DISABLE_COMPOSITING_MODE=1, say).
 */
export function engineOptions(): Record<string, string | undefined> {
  return Object.fromEntries(Object.entries(process.env).filter(([k]) => k.startsWith("JSC_") || k.startsWith("WEBKIT_")));
}

/** The test build; NODELOOM_TEST_BINARY points the suite at another one (say, an older build). */
export const testBinary = process.env.NODELOOM_TEST_BINARY ?? join(repo, "build", "host", "nodeloom-test");
export const productionBinary = join(repo, "build", "host", "nodeloom");
/** Where the build writes the asset stores' generated sources. */
export const generatedDir = join(repo, "build", "host", "generated");
export const screenshotDir = join(repo, "build", "smoke");

/** The folders one run of the program sees: its own home with the XDG user folders in it. */
export interface RunFolders {
  root: string;
  home: string;
  documents: string;
  desktop: string;
  downloads: string;
  outside: string;
}

function makeFolders(): RunFolders {
  const root = mkdtempSync(join(tmpdir(), "nodeloom-smoke-"));
  const home = join(root, "home");
  const folders = {
    root,
    home,
    documents: join(home, "Documents"),
    desktop: join(home, "Desktop"),
    downloads: join(home, "Downloads"),
    outside: join(root, "outside"),
  };
  for (const dir of [folders.documents, folders.desktop, folders.downloads, folders.outside, join(root, "config")])
    mkdirSync(dir, { recursive: true });
  writeFileSync(
    join(root, "config", "user-dirs.dirs"),
    ['XDG_DOCUMENTS_DIR="$HOME/Documents"', 'XDG_DESKTOP_DIR="$HOME/Desktop"', 'XDG_DOWNLOAD_DIR="$HOME/Downloads"', ""].join("\n"),
  );
  return folders;
}

/**
 * The test build of the real program under the display in $DISPLAY, driven through its line
 * protocol: scripts run in the page, stand-in answers for the save dialog, a close request.
 */
export class HostProcess {
  readonly folders: RunFolders;
  /** The folders are this run's own and go when it stops; another run's are left to it. */
  private readonly ownsFolders: boolean;
  readonly stderr: string[] = [];
  private readonly child: ChildProcess;
  private readonly pending = new Map<string, { resolve: (v: unknown) => void; reject: (e: Error) => void }>();
  private readonly loaded: string[] = [];
  private nextId = 1;
  readonly exited: Promise<number | null>;

  /**
   * `fileSizeLimitKiB` starts the program under that file-size limit (`ulimit -f`), as a user's
   * shell may. `folders` runs the program on another run's folders (its home, XDG data with the
   * web view's storage, caches), as the same user starting the program again; they stay until
   * the run that made them stops.
   */
  constructor(binary = testBinary, options: { fileSizeLimitKiB?: number; folders?: RunFolders } = {}) {
    this.folders = options.folders ?? makeFolders();
    this.ownsFolders = options.folders === undefined;
    const { root, home } = this.folders;
    const limit = options.fileSizeLimitKiB;
    const [command, args] =
      limit === undefined ? [binary, []] : ["bash", ["-c", `ulimit -f ${limit} && exec "$0"`, binary]];
    this.child = spawn(command, args, {
      stdio: ["pipe", "pipe", "pipe"],
      env: {
        PATH: process.env.PATH,
        DISPLAY: process.env.DISPLAY,
        HOME: home,
        XDG_CONFIG_HOME: join(root, "config"),
        XDG_DATA_HOME: join(root, "data"),
        XDG_CACHE_HOME: join(root, "cache"),
        XDG_RUNTIME_DIR: root,
        GSETTINGS_BACKEND: "memory",
        NO_AT_BRIDGE: "1",
        MESA_SHADER_CACHE_DISABLE: "true",
        ...engineOptions(),
      },
    });
    createInterface({ input: this.child.stdout! }).on("line", (line) => this.onLine(line));
    createInterface({ input: this.child.stderr! }).on("line", (line) => this.stderr.push(line));
    this.exited = new Promise((resolve) => this.child.on("close", (code) => resolve(code)));
  }

  readonly stdout: string[] = [];

  /** The program's process id. */
  get pid(): number {
    return this.child.pid!;
  }

  /** How many times the main view has finished loading a page. */
  get loads(): number {
    return this.loaded.length;
  }

  private onLine(line: string) {
    this.stdout.push(line);
    const [kind, id, ...rest] = line.split(" ");
    const payload = rest.join(" ");
    if (kind === "loaded") this.loaded.push(id);
    const waiter = this.pending.get(id);
    if (!waiter) return;
    this.pending.delete(id);
    if (kind === "result") waiter.resolve(JSON.parse(payload));
    if (kind === "error") waiter.reject(new Error(Buffer.from(payload, "base64").toString("utf8")));
  }

  private send(line: string) {
    this.child.stdin!.write(line + "\n");
  }

  /** Waits until the main view has finished loading the page. */
  async ready(timeoutMs = 30_000): Promise<string> {
    const start = Date.now();
    while (this.loaded.length === 0) {
      if (Date.now() - start > timeoutMs) throw new Error(`no page loaded; stderr:\n${this.stderr.join("\n")}`);
      await sleep(50);
    }
    return this.loaded[0];
  }

  /**
   * Waits (up to ten seconds) until the page's test hooks exist and `selector` matches, as the test
   * bundle installs its hooks before the interface draws its first screen; throws without hooks.
   */
  async hooksReady(selector: string): Promise<void> {
    await this.evaluate(`
      for (let i = 0; i < 100 && !(window.nodeloomTest && document.querySelector(${JSON.stringify(selector)})); i++)
        await new Promise((r) => setTimeout(r, 100));
      if (!window.nodeloomTest) throw new Error("no test hooks in the page");`);
  }

  /** Runs an async function body in the page and answers its JSON result. */
  evaluate<T = unknown>(body: string): Promise<T> {
    const id = String(this.nextId++);
    const answer = new Promise<T>((resolve, reject) =>
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject }),
    );
    this.send(`eval ${id} ${Buffer.from(body, "utf8").toString("base64")}`);
    return answer;
  }

  /** The next save dialog answers this path, or is cancelled with null. */
  answerSaveDialog(path: string | null) {
    this.send(`save-answer ${path === null ? "-" : Buffer.from(path, "utf8").toString("base64")}`);
  }

  /** Ends the program with a signal, as a crash or `kill -9` would; resolves once it is gone. */
  async kill(signal: NodeJS.Signals = "SIGKILL"): Promise<void> {
    this.child.kill(signal);
    await this.exited;
  }

  /** Asks the window to close, as its title bar's close button does. */
  close() {
    this.send("close");
  }

  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.close();
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 5_000);
      await this.exited;
      clearTimeout(timer);
    }
    if (!this.ownsFolders) return;
    // The web view's helper processes may still be writing their caches for a moment.
    try {
      rmSync(this.folders.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // A leftover temporary folder is not a failure of the program.
    }
  }
}

export function sleep(ms: number) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function waitFor<T>(probe: () => T | undefined | false | Promise<T | undefined | false>, timeoutMs = 10_000): Promise<T> {
  const start = Date.now();
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error("timed out waiting");
    await sleep(50);
  }
}

/** The X window id of the one visible window with this exact title. */
export function windowId(title: string): string {
  // GTK also keeps a small unmapped leader window under the application's name.
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { encoding: "utf8" })
    .trim()
    .split("\n");
  if (ids.length !== 1) throw new Error(`expected one visible window titled ${title}, found ${ids.length}`);
  return ids[0];
}

/** The geometry of the visible window with this exact title, from the X server. */
export function windowGeometry(title: string): { width: number; height: number } {
  const info = execFileSync("xwininfo", ["-id", windowId(title)], { encoding: "utf8" });
  const width = Number(/Width:\s+(\d+)/.exec(info)?.[1]);
  const height = Number(/Height:\s+(\d+)/.exec(info)?.[1]);
  return { width, height };
}

/** A screenshot of the whole screen, as the user would see it. */
export function screenshot(path: string) {
  mkdirSync(screenshotDir, { recursive: true });
  execFileSync("import", ["-window", "root", path]);
}

/** A screenshot of the window with this exact title, as the X server shows it. */
export function windowScreenshot(title: string, path: string) {
  mkdirSync(screenshotDir, { recursive: true });
  execFileSync("import", ["-window", windowId(title), path]);
}

/** The colour of one pixel of a picture, as "rgb(r, g, b)". */
export function pixel(path: string, x: number, y: number): string {
  const [r, g, b] = execFileSync("convert", [path, "-crop", `1x1+${Math.round(x)}+${Math.round(y)}`, "-depth", "8", "rgb:-"]);
  return `rgb(${r}, ${g}, ${b})`;
}

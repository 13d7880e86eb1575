// Start-up of the real program under its own Xvfb: the time from process start until the first
// topic is painted, and the peak proportional set size (PSS) of the program and all its helper
// processes, for an empty start (the placeholder map) and for a 10,000-topic file. Each run gets a
// fresh home, so nothing is cached between runs. Prints medians and ranges.
//
// The test build (build/host/nodeloom-test) reports the first painted topic: the page tells the
// host, which prints its monotonic clock. The 10,000-topic file opens through the test build's
// NODELOOM_TEST_OPEN, which takes the path of a file dropped on the window: once the page is
// ready, the host reads the file and hands its text to the page's drop hook, which opens it with
// the editor's own open command (read, laid out, shown as a tab). So the figure is what a user's
// drop of that file costs at start, on top of the editor's own start; the file chooser's part
// (the dialog and the browser's File read) is the one piece it leaves out.
//
// With BARE=1 the same measurement runs a bare web view (bench/bareWebView.cpp, built here with
// the host's render-node check) showing one box: the floor that the web engine itself sets on
// this machine; with BARE=ja also the same box holding a line of Japanese text, for what the CJK
// fonts cost the engine.
//
// AGAINST=PATH runs a second test build (another worktree's build/host/nodeloom-test) on the same
// starts, for a before-and-after comparison. The scenarios take turns run by run, so load from
// other programs on the machine falls on all of them alike.
//
// Besides the medians, each scenario prints the host's steps (ms from process start: libraries
// linked, hooks installed, load started/committed/finished) and the page's (ms from its time
// origin: the page and its assets arrived, the start-up marks, the first frame and the painted one).
//
// Run: npx tsx bench/startup.bench.ts   (RUNS=7, SIZES=0,10000, BARE=1|ja, AGAINST=PATH)
import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { layoutDocument } from "../core/layout";
import { writeNativeDocument } from "../core/nativeFormat";
import { engineOptions } from "../e2e/smoke/hostProcess";
import { syntheticMap } from "./synthetic";

const repo = join(import.meta.dirname, "..");
const binary = process.env.NODELOOM_TEST_BINARY ?? join(repo, "build", "host", "nodeloom-test");
const RUNS = Number(process.env.RUNS ?? 7);
const SIZES = (process.env.SIZES ?? "0,10000").split(",").map(Number);
/** How long memory is still sampled after the first topic is painted. */
const SETTLE_MS = 1000;
/**
 * When the web process's memory is read again, after the first topic is painted: by then the
 * start-up's own garbage (the file's text, the parse, the first session write) has been collected
 * and the engine has had time to give pages back, so this is what the map costs while it is open.
 */
const SETTLED_MS = Number(process.env.SETTLED_MS ?? 6000);

interface Run {
  ms: number;
  peakMiB: number;
  /** Peak PSS of the web process alone. */
  webMiB: number;
  /** PSS of the web process SETTLED_MS after the first topic was painted. */
  settledMiB: number;
  /** The page's own times in ms: when the page's time origin was (from process start), when the
   * start-up hook ran, the file was read, laid out, shown, and the topic painted (from its origin). */
  steps: Record<string, number>;
  /** The host's own steps, in ms from process start. */
  hostSteps: Record<string, number>;
}

function startXvfb(): Promise<{ display: string; child: ChildProcess }> {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3]!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve({ display: `:${text.trim()}`, child });
    });
    child.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

/** The process and all its descendants, by walking every process's parent. */
function processTree(root: number): number[] {
  const parents = new Map<number, number[]>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      // The command name may hold spaces and parentheses; the fields after its last ")" do not.
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      const list = parents.get(ppid) ?? [];
      list.push(Number(name));
      parents.set(ppid, list);
    } catch {
      // The process ended while the list was read.
    }
  }
  const out: number[] = [];
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop()!;
    out.push(pid);
    stack.push(...(parents.get(pid) ?? []));
  }
  return out;
}

/** PSS of the process tree in MiB, and of its web process alone. */
function treePssMiB(root: number): { all: number; web: number } {
  let kib = 0;
  let web = 0;
  for (const pid of processTree(root)) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (!match) continue;
      kib += Number(match[1]);
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("WebKitWebProcess")) web += Number(match[1]);
    } catch {
      // Gone, or not ours to read.
    }
  }
  return { all: kib / 1024, web: web / 1024 };
}

interface Scenario {
  label: string;
  command: string;
  file: string | null;
  env?: Record<string, string>;
}

async function runOnce(display: string, { command, file, env: extra }: Scenario): Promise<Run> {
  const root = mkdtempSync(join(tmpdir(), "nodeloom-startup-"));
  const home = join(root, "home");
  mkdirSync(home, { recursive: true });
  const env: NodeJS.ProcessEnv = {
    PATH: process.env.PATH,
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: root,
    GSETTINGS_BACKEND: "memory",
    NO_AT_BRIDGE: "1",
    ...engineOptions(),
  };
  if (file) env.NODELOOM_TEST_OPEN = file;
  Object.assign(env, extra);
  const started = process.hrtime.bigint();
  const child = spawn(command, [], { stdio: ["pipe", "pipe", "pipe"], env });
  let paintedAt: bigint | null = null;
  let steps: Record<string, number> = {};
  const hostAt: Record<string, bigint> = {};
  let stderr = "";
  child.stderr!.on("data", (chunk) => (stderr += chunk));
  createInterface({ input: child.stdout! }).on("line", (line) => {
    const [kind, micros, ...rest] = line.split(" ");
    // Both clocks are CLOCK_MONOTONIC: the program's in microseconds, Node's in nanoseconds.
    if (kind === "step" && rest.length > 0 && !(micros in hostAt)) hostAt[micros] = BigInt(rest[0]) * 1000n;
    if (kind === "painted" && paintedAt === null) {
      paintedAt = BigInt(micros) * 1000n;
      if (rest.length > 0 && rest[0].startsWith("{")) steps = JSON.parse(rest.join(" "));
    }
  });
  let peak = 0;
  let webPeak = 0;
  const deadline = Date.now() + 30_000;
  let settleUntil = Infinity;
  while (Date.now() < Math.min(deadline, settleUntil)) {
    const pss = treePssMiB(child.pid!);
    peak = Math.max(peak, pss.all);
    webPeak = Math.max(webPeak, pss.web);
    if (paintedAt !== null && settleUntil === Infinity) settleUntil = Date.now() + SETTLE_MS;
    await new Promise((r) => setTimeout(r, 20));
  }
  let settledMiB = NaN;
  if (paintedAt !== null) {
    await new Promise((r) => setTimeout(r, Math.max(0, SETTLED_MS - SETTLE_MS)));
    settledMiB = treePssMiB(child.pid!).web;
  }
  const exited = new Promise((r) => child.on("close", r));
  child.stdin!.write("close\n");
  const killer = setTimeout(() => child.kill("SIGKILL"), 5000);
  await exited;
  clearTimeout(killer);
  rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  if (paintedAt === null) throw new Error(`${command} painted nothing in 30 s; stderr:\n${stderr}`);
  const ms = Number((paintedAt as bigint) - started) / 1e6;
  // The page's painted time against the host's gives when the page's clock started.
  if (steps.painted !== undefined) steps = { pageOrigin: ms - steps.painted, ...steps };
  const hostSteps = Object.fromEntries(Object.entries(hostAt).map(([name, at]) => [name, Number(at - started) / 1e6]));
  return { ms, peakMiB: peak, webMiB: webPeak, settledMiB, steps, hostSteps };
}

function summary(values: number[], digits: number): string {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `${median.toFixed(digits)} (${sorted[0].toFixed(digits)}–${sorted[sorted.length - 1].toFixed(digits)})`;
}

const work = mkdtempSync(join(tmpdir(), "nodeloom-startup-files-"));
const scenarios: Scenario[] = [];
for (const size of SIZES) {
  let file: string | null = null;
  if (size > 0) {
    file = join(work, `Synthetic ${size}.nloom`);
    writeFileSync(file, writeNativeDocument(layoutDocument(syntheticMap(size), 0)));
  }
  const label = size > 0 ? `${size.toLocaleString("en")}-topic file` : "empty editor";
  scenarios.push({ label, command: binary, file });
  if (process.env.AGAINST) scenarios.push({ label: `${label} (AGAINST)`, command: process.env.AGAINST, file });
}
if (process.env.BARE === "1" || process.env.BARE === "ja") {
  const bare = join(work, "bare-web-view");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.0"], { encoding: "utf8" }).trim().split(/\s+/);
  const host = join(import.meta.dirname, "..", "host");
  execFileSync("c++", ["-std=c++20", "-O2", "-o", bare, "-I", host, join(import.meta.dirname, "bareWebView.cpp"), join(host, "render_node.cpp"), ...flags], {
    stdio: "inherit",
  });
  scenarios.push({ label: "bare web view, one box", command: bare, file: null });
  if (process.env.BARE === "ja")
    scenarios.push({ label: "bare web view, Japanese line", command: bare, file: null, env: { BARE_JAPANESE: "1" } });
}

const xvfb = await startXvfb();
const rows: Record<string, string>[] = [];
try {
  // One run of each first that is not counted: it brings the programs and the engine into the
  // page cache. Then the scenarios take turns.
  for (const scenario of scenarios) await runOnce(xvfb.display, scenario);
  const runs: Run[][] = scenarios.map(() => []);
  for (let i = 0; i < RUNS; i++)
    for (const [n, scenario] of scenarios.entries()) runs[n].push(await runOnce(xvfb.display, scenario));
  const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const stepLine = (list: Record<string, number>[]) =>
    Object.keys(list[0])
      .map((n) => `${n} ${median(list.map((s) => s[n] ?? NaN)).toFixed(0)}`)
      .join(", ");
  for (const [n, scenario] of scenarios.entries()) {
    const row = {
      start: scenario.label,
      "first topic painted, ms (range)": summary(runs[n].map((r) => r.ms), 0),
      "peak PSS of all processes, MiB (range)": summary(runs[n].map((r) => r.peakMiB), 0),
      "web process, MiB": summary(runs[n].map((r) => r.webMiB), 0),
      [`web process ${SETTLED_MS / 1000} s later, MiB`]: summary(runs[n].map((r) => r.settledMiB), 0),
    };
    // A file's way in: from the host's hand-over (the page said it was ready) to the page holding
    // its contents, and from there to the map shown.
    const handedOver = runs[n].filter((r) => r.hostSteps.handingOver !== undefined && r.steps.handed !== undefined);
    if (handedOver.length === runs[n].length && handedOver.length > 0) {
      Object.assign(row, {
        "file in the page after the hand-over, ms (range)": summary(handedOver.map((r) => r.steps.pageOrigin + r.steps.handed - r.hostSteps.handingOver), 0),
        "then shown, ms (range)": summary(handedOver.map((r) => r.steps.shown - r.steps.handed), 0),
      });
    }
    // Medians of the host's and the page's own steps, for where the time goes.
    if (Object.keys(runs[n][0].hostSteps).length > 0)
      console.log(`  ${scenario.label}, host steps (ms from process start, median): ${stepLine(runs[n].map((r) => r.hostSteps))}`);
    if (Object.keys(runs[n][0].steps).length > 0)
      console.log(`  ${scenario.label}, page steps (ms, median): ${stepLine(runs[n].map((r) => r.steps))}`);
    console.log(JSON.stringify(row));
    rows.push(row);
  }
} finally {
  xvfb.child.kill();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${RUNS} runs each, medians with ranges:`);
console.table(rows);

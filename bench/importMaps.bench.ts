// Importing a 10,000-topic file of each format in Chromium until the map is drawn: the test
// bundle's importFile hook reads it with the page's DOMParser, lays it out with the page's text
// measurer and shows it; the clock stops when the frame after that has been painted. Medians of
// five runs per format, each in a fresh page. The time until the map is read, built and laid
// out (before React draws it) is shown beside it. Run: npx tsx bench/importMaps.bench.ts
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { strToU8, zipSync } from "fflate";
import { launchChromium, serveBundle } from "../e2e/harness";

const TOPICS = Number(process.env.TOPICS ?? 10_000);
const RUNS = Number(process.env.RUNS ?? 5);

/** A bushy tree of `count` topics: each topic has up to eight children, breadth first. */
function tree<T>(count: number, make: (i: number, children: T[]) => T): T {
  const children: T[][] = Array.from({ length: count }, () => []);
  const made: T[] = new Array(count);
  for (let i = count - 1; i >= 0; i--) {
    made[i] = make(i, children[i]);
    if (i > 0) children[Math.floor((i - 1) / 8)].unshift(made[i]);
  }
  return made[0];
}

const escape = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/"/g, "&quot;");
const title = (i: number) => escape(`Topic ${i} ${["plan", "予算", "review", "ideas"][i % 4]}`);

const files: Record<string, Uint8Array> = {
  "bench.opml": strToU8(`<opml version="2.0"><head><title>Bench</title></head><body>${tree<string>(TOPICS, (i, c) => `<outline text="${title(i)}"${i % 10 === 0 ? ` _note="note ${i}"` : ""}>${c.join("")}</outline>`)}</body></opml>`),
  "bench.mm": strToU8(`<map version="1.0.1">${tree<string>(TOPICS, (i, c) => `<node ID="ID_${i}" TEXT="${title(i)}"${i % 7 === 0 ? ' COLOR="#aa3300"' : ""}>${i % 50 === 0 ? `<arrowlink DESTINATION="ID_${(i * 7) % TOPICS}"/>` : ""}${c.join("")}</node>`)}</map>`),
  "bench.xmind": zipSync({
    "content.json": strToU8(
      JSON.stringify([{ id: "s", title: "Bench", rootTopic: tree<object>(TOPICS, (i, c) => ({ id: `t${i}`, title: `Topic ${i}`, ...(c.length ? { children: { attached: c } } : {}) })) }]),
    ),
  }),
  "bench-old.xmind": zipSync({
    "content.xml": strToU8(
      `<xmap-content><sheet>${tree<string>(TOPICS, (i, c) => `<topic id="t${i}"><title>${title(i)}</title>${c.length ? `<children><topics type="attached">${c.join("")}</topics></children>` : ""}</topic>`)}</sheet></xmap-content>`,
    ),
  }),
};

const bundle = join(import.meta.dirname, "..", "build", "web-bench");
execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-bench", "--logLevel", "warn"], {
  cwd: join(import.meta.dirname, ".."),
  stdio: "inherit",
});
const server = await serveBundle(bundle);
const browser = await launchChromium();
try {
  console.log(`Importing ${TOPICS} topics until drawn (median of ${RUNS}, fresh page each)`);
  for (const [name, bytes] of Object.entries(files)) {
    const times: number[] = [];
    const imports: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.goto(server.url);
      await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
      const ms = (await page.evaluate(
        `(async () => {
          const start = performance.now();
          const answer = await window.nodeloomTest.importFile(${JSON.stringify(name)}, ${JSON.stringify(Buffer.from(bytes).toString("base64"))});
          if (typeof answer === "string") throw new Error(answer);
          const imported = performance.now() - start;
          const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          await painted(); // the centring runs in this frame
          await painted();
          return [imported, performance.now() - start];
        })()`,
      )) as [number, number];
      times.push(ms[1]);
      imports.push(ms[0]);
      await page.close();
    }
    times.sort((a, b) => a - b);
    imports.sort((a, b) => a - b);
    const mid = Math.floor(RUNS / 2);
    console.log(
      `  ${name} (${(bytes.length / 1e6).toFixed(2)} MB): drawn after ${times[mid].toFixed(0)} ms (fastest ${times[0].toFixed(0)}, slowest ${times[RUNS - 1].toFixed(0)}); ` +
        `read, built and laid out after ${imports[mid].toFixed(0)} ms`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}

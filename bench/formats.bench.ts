// Milliseconds per call of the file formats on synthetic maps of 1,000, 10,000 and 50,000
// topics: writing the native text, reading it back with the load normalisation (which includes
// a layout run), and the Markdown export. Run: npx tsx bench/formats.bench.ts
import { layoutDocument } from "../core/layout";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import { normalizeLoadedDocument } from "../core/normalize";
import { markdownText, readMarkdownDocument } from "../core/textFormats";
import { syntheticMap } from "./synthetic";

const SIZES = [1_000, 10_000, 50_000];

/**
 * Milliseconds per call of `run` after warming up: the median and the fastest wall-clock time,
 * and the median of the process's CPU time. On a machine shared with other work the CPU figure is the steadier of the two.
 */
function timeIt(run: () => unknown, budgetMs = 2000): { wall: number; fastest: number; cpu: number } {
  const warm = performance.now();
  while (performance.now() - warm < budgetMs / 4) run();
  const wall: number[] = [];
  const cpu: number[] = [];
  const start = performance.now();
  while (wall.length < 5 || (performance.now() - start < budgetMs && wall.length < 200)) {
    const t = performance.now();
    const c = process.cpuUsage();
    run();
    const used = process.cpuUsage(c);
    wall.push(performance.now() - t);
    cpu.push((used.user + used.system) / 1000);
  }
  const median = (list: number[]) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return { wall: median(wall), fastest: Math.min(...wall), cpu: median(cpu) };
}

for (const size of SIZES) {
  const doc = layoutDocument(syntheticMap(size), 0, null);
  const text = writeNativeDocument(doc);
  const markdown = markdownText(doc);
  const lines: [string, () => unknown][] = [
    ["writeNativeDocument", () => writeNativeDocument(doc)],
    ["readNativeDocument", () => readNativeDocument(text)],
    ["readNativeDocument + normalizeLoadedDocument", () => normalizeLoadedDocument(readNativeDocument(text))],
    ["Markdown export", () => markdownText(doc)],
    ["readMarkdownDocument + normalizeLoadedDocument", () => normalizeLoadedDocument(readMarkdownDocument(markdown))],
  ];
  console.log(`${size} topics, native text ${(text.length / 1e6).toFixed(1)} M characters`);
  for (const [label, run] of lines) {
    const { wall, fastest, cpu } = timeIt(run);
    console.log(`  ${label}: ${wall.toFixed(2)} ms per call (fastest ${fastest.toFixed(2)}, CPU ${cpu.toFixed(2)})`);
  }
}

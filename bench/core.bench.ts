// Milliseconds per call of the document core on synthetic maps of 1,000, 10,000 and 50,000
// topics. Run: npx tsx bench/core.bench.ts
import { layoutDocument } from "../core/layout";
import type { MapDocument } from "../core/model";
import { syntheticMap } from "./synthetic";

const SIZES = [1_000, 10_000, 50_000];

/** Median milliseconds per call of `run`, after warming up. */
export function timeIt(run: () => unknown, budgetMs = 1500): number {
  const warm = performance.now();
  while (performance.now() - warm < budgetMs / 4) run();
  const samples: number[] = [];
  const start = performance.now();
  while (samples.length < 5 || (performance.now() - start < budgetMs && samples.length < 200)) {
    const t = performance.now();
    run();
    samples.push(performance.now() - t);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

/** Lines of the benchmark: a label and the call to time on a map. */
export const lines: [string, (doc: MapDocument) => () => unknown][] = [
  ["layoutDocument (left to right)", (doc) => () => layoutDocument(doc, 0, null)],
  ["layoutDocument (top to bottom)", (doc) => () => layoutDocument(doc, 2, null)],
  ["layoutDocument (radial)", (doc) => () => layoutDocument(doc, 4, null)],
];

// The machine is shared, so the same fixed loop is timed first: figures scale with it.
const reference = timeIt(() => {
  let x = 0;
  for (let i = 0; i < 10_000_000; i++) x += i & 7;
  return x;
}, 600);
console.log(`reference loop (10M additions): ${reference.toFixed(2)} ms`);

for (const size of SIZES) {
  // Laid out once first, as a loaded map is, so that later runs move what an edit would move.
  const doc = layoutDocument(syntheticMap(size), 0, null);
  for (const [label, make] of lines) {
    console.log(`${size} topics, ${label}: ${timeIt(make(doc)).toFixed(2)} ms per call`);
  }
}

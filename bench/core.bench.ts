// Milliseconds per call of the document core on synthetic maps of 1,000, 10,000 and 50,000
// topics. Run: npx tsx bench/core.bench.ts
import { layoutDocument } from "../core/layout";
import { cachedMeasurer } from "../core/metrics";
import type { MapDocument } from "../core/model";
import { syntheticMap } from "./synthetic";

const SIZES = [1_000, 10_000, 50_000];

/** Median and fastest milliseconds per call of `run`, after warming up. */
export function timeIt(run: () => unknown, budgetMs = 1500): { median: number; min: number } {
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
  return { median: samples[Math.floor(samples.length / 2)], min: samples[0] };
}

function format({ median, min }: { median: number; min: number }): string {
  return `${median.toFixed(2)} ms (fastest ${min.toFixed(2)} ms)`;
}

/** Lines of the benchmark: a label and the call to time on a map laid out left to right. */
export const lines: [string, (doc: MapDocument) => () => unknown][] = [
  ["layoutDocument after adding a topic under a leaf (one topic moves)", (doc) => {
    const edited = withNewTopic(doc, false);
    return () => layoutDocument(edited, 0, null);
  }],
  ["layoutDocument after adding a topic under a branch (most topics move)", (doc) => {
    const edited = withNewTopic(doc, true);
    return () => layoutDocument(edited, 0, null);
  }],
  ["layoutDocument after adding a topic under a branch, widths from a cached measurer", (doc) => {
    // The page installs its text measurement behind this cache; a stand-in gives the widths.
    const measurer = cachedMeasurer({ measure: (text) => text.length * 7.5 });
    const edited = withNewTopic(layoutDocument(doc, 0, measurer), true);
    return () => layoutDocument(edited, 0, measurer);
  }],
  ["layoutDocument switching to top to bottom (every topic moves)", (doc) => () => layoutDocument(doc, 2, null)],
  ["layoutDocument switching to radial", (doc) => () => layoutDocument(doc, 4, null)],
];

// The map as an edit leaves it before layout: a new last child under a topic of the root's tree
// from halfway down the list, a leaf or a topic with children. Under a branch, the band grows, so its
// ancestors' bands grow and nearly every topic shifts.
function withNewTopic(doc: MapDocument, underBranch: boolean): MapDocument {
  const ids = Object.keys(doc.nodes);
  let k = Math.floor(ids.length / 2);
  const fits = (id: string) => {
    const node = doc.nodes[id];
    return node.parentId !== null && node.childIds.length > 0 === underBranch;
  };
  while (!fits(ids[k % ids.length])) k++; // wraps round to the early, higher topics if need be
  k %= ids.length;
  const parent = doc.nodes[ids[k]];
  const id = "n_1_1";
  const topic = { ...parent, id, text: "New Topic", parentId: parent.id, childIds: [] };
  return {
    ...doc,
    nodes: { ...doc.nodes, [parent.id]: { ...parent, childIds: [...parent.childIds, id] }, [id]: topic },
  };
}

// The machine is shared, so the same fixed loop is timed first: figures scale with it.
const reference = timeIt(() => {
  let x = 0;
  for (let i = 0; i < 10_000_000; i++) x += i & 7;
  return x;
}, 600);
console.log(`reference loop (10M additions): ${format(reference)}`);

for (const size of SIZES) {
  // Laid out once first, as a loaded map is.
  const doc = layoutDocument(syntheticMap(size), 0, null);
  for (const [label, make] of lines) {
    console.log(`${size} topics, ${label}: ${format(timeIt(make(doc)))} per call`);
  }
}

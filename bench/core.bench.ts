// Milliseconds per call of the document core on synthetic maps of 1,000, 10,000 and 50,000
// topics. Run: npx tsx bench/core.bench.ts
import { copyRecord, layoutDocument } from "../core/layout";
import { layoutAfterChange } from "../core/layoutIncremental";
import { cachedMeasurer } from "../core/metrics";
import type { MapDocument, MapNode } from "../core/model";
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
  const parent = pickTopic(doc, underBranch);
  const id = "n_1_1";
  const topic = { ...parent, id, text: "New Topic", parentId: parent.id, childIds: [] };
  return {
    ...doc,
    nodes: { ...doc.nodes, [parent.id]: { ...parent, childIds: [...parent.childIds, id] }, [id]: topic },
  };
}

// A topic of the root's tree from halfway down the list, a leaf or a topic with children.
function pickTopic(doc: MapDocument, underBranch: boolean): MapNode {
  const ids = Object.keys(doc.nodes);
  let k = Math.floor(ids.length / 2);
  const fits = (id: string) => {
    const node = doc.nodes[id];
    return node.parentId !== null && node.childIds.length > 0 === underBranch;
  };
  while (!fits(ids[k % ids.length])) k++; // wraps round to the early, higher topics if need be
  return doc.nodes[ids[k % ids.length]];
}

/**
 * Median and fastest milliseconds of `step`, each call on a state `prepare` builds untimed. The
 * incremental layout hands its cache from the document it starts from to the one it returns, so
 * every call needs an edit of its own on the latest result.
 */
function timeSteps(prepare: () => () => unknown, count = 60): { median: number; min: number } {
  const samples: number[] = [];
  for (let i = 0; i < count + 5; i++) {
    const step = prepare();
    const t = performance.now();
    step();
    if (i >= 5) samples.push(performance.now() - t);
  }
  samples.sort((a, b) => a - b);
  return { median: samples[Math.floor(samples.length / 2)], min: samples[0] };
}

/** The incremental layout after an edit, timed against a map laid out in full once. */
const incrementalLines: [string, (doc: MapDocument) => { median: number; min: number }][] = [
  ["layoutAfterChange after adding a topic under a leaf and deleting it again", (doc) => toAndFro(doc, false)],
  ["layoutAfterChange after adding a topic under a branch and deleting it again", (doc) => toAndFro(doc, true)],
  ["layoutAfterChange after renaming a topic with children, longer and shorter by turns", (doc) => {
    let current = doc;
    const id = pickTopic(doc, true).id;
    let turn = 0;
    return timeSteps(() => {
      const nodes = copyRecord(current.nodes);
      nodes[id] = { ...nodes[id], text: turn++ % 2 ? "Renamed" : "Renamed to a longer title" };
      const next = { ...current, nodes };
      return () => {
        current = layoutAfterChange(current, next, [id], 0, null)!.document;
      };
    });
  }],
];

// Adds a topic under a leaf or a branch, then deletes it again; both steps are timed.
function toAndFro(doc: MapDocument, underBranch: boolean) {
  let current = doc;
  const parentId = pickTopic(doc, underBranch).id;
  const id = "n_1_1";
  let adding = true;
  return timeSteps(() => {
    const nodes = copyRecord(current.nodes);
    const parent = nodes[parentId];
    if (adding) {
      nodes[parentId] = { ...parent, childIds: [...parent.childIds, id] };
      nodes[id] = { ...parent, id, text: "New Topic", parentId, childIds: [] };
    } else {
      nodes[parentId] = { ...parent, childIds: parent.childIds.filter((c) => c !== id) };
      delete nodes[id];
    }
    adding = !adding;
    const next = { ...current, nodes };
    return () => {
      current = layoutAfterChange(current, next, [parentId, id], 0, null)!.document;
    };
  });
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
  for (const [label, time] of incrementalLines) {
    console.log(`${size} topics, ${label}: ${format(time(layoutDocument(doc, 0, null)))} per call`);
  }
}

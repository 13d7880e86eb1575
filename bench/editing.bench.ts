// One full edit (addChild → layout → commit) and one undo on a 10,000-topic map, in
// milliseconds, and the heap that 1,000 edits leave behind.
// Run: node --expose-gc --import tsx bench/editing.bench.ts
import { layoutDocument } from "../core/layout";
import type { MapDocument } from "../core/model";
import type { EditDeps } from "../core/operations";
import { addChild } from "../workspace/editOps";
import { undo } from "../workspace/history";
import { createLiveState, type LiveState } from "../workspace/liveState";
import { counterIds, standInTranslate } from "../workspace/testDriver";
import { syntheticMap } from "./synthetic";

const gc = (globalThis as { gc?: () => void }).gc;
if (!gc) throw new Error("run with node --expose-gc");

// The deps carry no text measurer, so the operations' own layout uses the code-unit estimate, as
// `layoutDocument(doc, id, null)` does.
const deps: EditDeps = { translate: standInTranslate, locale: "en", newId: counterIds() };

// Each edit runs as a task of its own, as in the program. Within one synchronous job the engine
// keeps every record the layout and history reach through weak references alive until the job
// ends, so a loop of a thousand edits in one job would measure that, not the editor, and run out
// of memory.
const nextTask = () => new Promise<void>((resolve) => setImmediate(resolve));

async function heapMb(): Promise<number> {
  await nextTask();
  gc!();
  gc!();
  return process.memoryUsage().heapUsed / 2 ** 20;
}

// A leaf and a parent with children in the middle of the root's tree.
function pickTopics(doc: MapDocument): { leaf: string; parent: string } {
  const ids = Object.keys(doc.nodes).filter((id) => doc.nodes[id].parentId !== null);
  const leaf = ids.slice(ids.length / 2).find((id) => doc.nodes[id].childIds.length === 0);
  const parent = ids.find((id) => doc.nodes[id].childIds.length > 1 && doc.nodes[doc.nodes[id].parentId!].parentId !== null);
  if (!leaf || !parent) throw new Error("the synthetic map has no such topics");
  return { leaf, parent };
}

/** Median milliseconds per call of `run`, after warming up; each call a task of its own. */
async function timeIt(run: () => unknown, budgetMs = 3000): Promise<number> {
  for (let i = 0; i < 3; i++) {
    run();
    await nextTask();
  }
  const samples: number[] = [];
  const start = performance.now();
  while (samples.length < 5 || (performance.now() - start < budgetMs && samples.length < 100)) {
    const t = performance.now();
    run();
    samples.push(performance.now() - t);
    await nextTask();
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const select = (state: LiveState, id: string): LiveState => ({ ...state, selection: [id], primarySelection: id });

const before = await heapMb();
const map = layoutDocument(syntheticMap(10_000), 0, null);
const mapMb = (await heapMb()) - before;
const { leaf, parent } = pickTopics(map);
const start = createLiveState(map);

console.log(`map: ${Object.keys(map.nodes).length} topics, ${mapMb.toFixed(1)} MiB of heap`);
for (const [label, id] of [["a leaf (no other topic moves)", leaf], ["a parent with children (most topics move)", parent]] as const) {
  const from = select(start, id);
  const edited = addChild(from, deps);
  if (edited === from) throw new Error("addChild did nothing");
  const edit = await timeIt(() => addChild(from, deps));
  console.log(`addChild under ${label}: edit ${edit.toFixed(2)} ms, undo ${(await timeIt(() => undo(edited))).toFixed(2)} ms`);
}

for (const [label, id, chain] of [["Tab, Tab, Tab… (each new topic under the last)", leaf, true], ["addChild 1,000 times under one parent", parent, false]] as const) {
  let state: LiveState | null = addChild(select(start, id), deps);
  const afterFirst = await heapMb();
  for (let i = 1; i < 1000; i++) {
    state = addChild(chain ? state : select(state, id), deps);
    await nextTask();
  }
  const afterAll = await heapMb();
  const grown = afterAll - afterFirst;
  console.log(`${label}: heap ${afterFirst.toFixed(1)} MiB after the first edit, ${afterAll.toFixed(1)} MiB after 1,000 (+${grown.toFixed(1)} MiB, ${(grown / mapMb).toFixed(1)}× the map)`);
  state = null;
  await heapMb();
}

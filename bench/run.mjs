// `npm run bench`: the speed and memory benchmarks of the editor, one after the other: the start-up
// of the real program (empty and with a 10,000-topic file, a bare web view beside them), the frame
// times of every repeated interaction in Chromium at 10,000 and 50,000 topics (and on a bare page of
// boxes with the topics' look, the platform's floor), where an edit's
// synchronous time goes phase by phase (and layout by itself), and the cost of an edit in Node
// without drawing. Names given on the command line pick some: npm run bench -- frames
// The start-up benchmark needs the test build (cmake --build build/host --target nodeloom-test).
import { spawnSync } from "node:child_process";
import { join } from "node:path";

const all = {
  startup: { file: "startup.bench.ts", env: { BARE: "1" } },
  frames: { file: "frames.bench.ts", env: {} },
  bare: { file: "barePage.bench.ts", env: {} },
  phases: { file: "phases.bench.ts", env: { SIZES: "10000,50000" } },
  edits: { file: "edits.bench.ts", env: {} },
};
const picked = process.argv.slice(2).length > 0 ? process.argv.slice(2) : Object.keys(all);
let failed = 0;
for (const name of picked) {
  const bench = all[name];
  if (!bench) {
    console.error(`unknown benchmark ${name}; known: ${Object.keys(all).join(", ")}`);
    process.exit(2);
  }
  console.log(`\n== ${name} ==`);
  const run = spawnSync("npx", ["tsx", join(import.meta.dirname, bench.file)], {
    stdio: "inherit",
    env: { ...bench.env, ...process.env },
  });
  if (run.status !== 0) failed++;
}
process.exit(failed > 0 ? 1 : 0);

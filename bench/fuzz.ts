// The long fuzz run of the native format: seeded random and damaged files through read → load →
// layout (all five) → write → read, 100,000 unless a count is given, then a summary of how the
// files ended, the largest written text and the time taken. Any broken promise is listed with
// its seed; `fuzzCase(seed)` rebuilds that file. Run: npx tsx bench/fuzz.ts [count] [first seed]
import { checkFuzzText, fuzzCase, FuzzFailure } from "../core/fuzzDocument";

const count = Number(process.argv[2] ?? 100_000);
const firstSeed = Number(process.argv[3] ?? 1);
const endings = new Map<string, number>();
const failures: string[] = [];
let topics = 0;
let largest = { chars: 0, seed: 0 };
let slowest = { ms: 0, seed: 0 };

const started = performance.now();
for (let seed = firstSeed; seed < firstSeed + count; seed++) {
  const { text, damage } = fuzzCase(seed);
  const t = performance.now();
  try {
    const outcome = checkFuzzText(text);
    const ending = outcome.kind === "refused" ? `refused: ${outcome.reason}` : outcome.kind;
    endings.set(ending, (endings.get(ending) ?? 0) + 1);
    if (outcome.kind === "loaded") {
      topics += outcome.topics;
      if (outcome.writtenChars > largest.chars) largest = { chars: outcome.writtenChars, seed };
    }
  } catch (error) {
    if (!(error instanceof FuzzFailure)) throw error;
    failures.push(`seed ${seed} (${damage.join("; ")}): ${error.message}`);
  }
  const ms = performance.now() - t;
  if (ms > slowest.ms) slowest = { ms, seed };
  if ((seed - firstSeed + 1) % 10_000 === 0) console.error(`${seed - firstSeed + 1} files, ${failures.length} failed`);
}
const seconds = (performance.now() - started) / 1000;

const perFile = ((seconds * 1000) / count).toFixed(2);
console.log(`${count} files (seeds ${firstSeed}–${firstSeed + count - 1}) in ${seconds.toFixed(1)} s, ${perFile} ms per file`);
for (const [ending, n] of [...endings].sort((a, b) => b[1] - a[1])) console.log(`  ${ending}: ${n}`);
console.log(`  topics loaded: ${topics}; largest written text ${largest.chars} characters (seed ${largest.seed})`);
console.log(`  slowest file ${slowest.ms.toFixed(0)} ms (seed ${slowest.seed})`);
for (const failure of failures.slice(0, 20)) console.log(`  FAILED ${failure}`);
console.log(`${count - failures.length} passed, ${failures.length} failed`);
process.exitCode = failures.length === 0 ? 0 : 1;

// A few thousand seeded random and damaged files through read → load → layout (all five) →
// write → read. `npx tsx bench/fuzz.ts` runs the same check over 100,000 files.
import { describe, expect, it } from "vitest";
import { checkFuzzText, fuzzCase, FuzzFailure } from "./fuzzDocument";

const CASES = 2_000;

describe("fuzzing the native format", { timeout: 120_000 }, () => {
  it(`keeps every promise over ${CASES} damaged files`, () => {
    const failures: string[] = [];
    const endings = new Map<string, number>();
    for (let seed = 1; seed <= CASES; seed++) {
      const { text, damage } = fuzzCase(seed);
      try {
        const outcome = checkFuzzText(text);
        const ending = outcome.kind === "refused" ? `refused: ${outcome.reason}` : outcome.kind;
        endings.set(ending, (endings.get(ending) ?? 0) + 1);
      } catch (error) {
        if (!(error instanceof FuzzFailure)) throw error;
        failures.push(`seed ${seed} (${damage.join("; ")}): ${error.message}`);
      }
    }
    expect(failures).toEqual([]);
    // The run proves something only when the files end in every way a file can: most load, and
    // some are refused for their nesting or fail to parse.
    expect(endings.get("loaded")).toBeGreaterThan(CASES * 0.8);
    expect(endings.get("refused: values nested more than 128 levels deep")).toBeGreaterThan(0);
    expect(endings.get("syntax error")).toBeGreaterThan(0);
  });

  it("gives the same file for the same seed, so that a failure replays from its seed", () => {
    expect(fuzzCase(42)).toEqual(fuzzCase(42));
  });
});

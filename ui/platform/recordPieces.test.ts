import { describe, expect, it } from "vitest";
import { assembleRecords, INLINE_CHARS, pieceKey, piecesMarker, planWrite, splitText } from "./recordPieces";

describe("records in pieces", () => {
  const k = (gen: string, i: number) => pieceKey("s", gen, i);

  it.each([
    {
      name: "inline segments and pieces joined in order, plain records as they are",
      input: [["s", piecesMarker(["{", [k("g1", 0), k("g1", 1)], "}"])], [k("g1", 1), "cd"], [k("g1", 0), "ab"], ["p", "plain"]],
      records: [["s", "{abcd}"], ["p", "plain"]],
      orphans: [],
    },
    {
      name: "a newer write cut short: the named pieces count, the others go",
      input: [["s", piecesMarker([[k("g1", 0)]])], [k("g1", 0), "old"], [k("g2", 0), "ne"], [k("g2", 1), "w"]],
      records: [["s", "old"]],
      orphans: [k("g2", 0), k("g2", 1)],
    },
    {
      name: "a marker whose pieces are missing reads as no record",
      input: [["s", piecesMarker([[k("g1", 0), k("g1", 1)]])], [k("g1", 0), "half"]],
      records: [],
      orphans: [],
    },
  ])("$name", ({ input, records, orphans }) => {
    expect(assembleRecords(new Map(input as [string, string][]))).toEqual({ records, orphans });
  });

  it("a new write keeps the pieces of the long parts that did not change and drops the others", () => {
    const a = "a".repeat(INLINE_CHARS + 1);
    const b = "b".repeat(INLINE_CHARS + 1);
    const first = planWrite("s", ["{", a, ",", b, "}"], [], "g1");
    expect(first.segments).toEqual(["{", [k("g1", 0)], ",", [k("g1", 1)], "}"]);
    const c = "c".repeat(INLINE_CHARS + 1);
    const second = planWrite("s", ["[", a, c, "]"], first.kept, "g2");
    expect(second.segments).toEqual(["[", [k("g1", 0)], [k("g2", 0)], "]"]);
    expect(second.writes).toEqual([[k("g2", 0), c]]);
    expect(second.dropped).toEqual([k("g1", 1)]);
    const stored = new Map<string, string>([["s", piecesMarker(second.segments)], [k("g1", 0), a], [k("g2", 0), c]]);
    expect(assembleRecords(stored).records).toEqual([["s", `[${a}${c}]`]]);
  });

  it("splits into pieces that join back to the text", () => {
    expect(splitText("abcdefg", 3)).toEqual(["abc", "def", "g"]);
  });
});

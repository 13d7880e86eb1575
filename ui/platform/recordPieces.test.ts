import { describe, expect, it } from "vitest";
import { assembleRecords, pieceKey, piecesMarker, splitText } from "./recordPieces";

describe("records in pieces", () => {
  const stored = (entries: [string, string][]) => new Map(entries);
  const k = (gen: string, i: number) => pieceKey("s", gen, i);

  it.each([
    {
      name: "pieces joined in order, plain records as they are",
      input: [["s", piecesMarker("g1", 3)], [k("g1", 2), "ef"], [k("g1", 0), "ab"], [k("g1", 1), "cd"], ["p", "plain"]],
      records: [["s", "abcdef"], ["p", "plain"]],
      orphans: [],
    },
    {
      name: "a newer write cut short: the named pieces count, the others go",
      input: [["s", piecesMarker("g1", 1)], [k("g1", 0), "old"], [k("g2", 0), "ne"], [k("g2", 1), "w"]],
      records: [["s", "old"]],
      orphans: [k("g2", 0), k("g2", 1)],
    },
    {
      name: "a marker whose pieces are missing reads as no record",
      input: [["s", piecesMarker("g1", 2)], [k("g1", 0), "half"]],
      records: [],
      orphans: [],
    },
  ])("$name", ({ input, records, orphans }) => {
    expect(assembleRecords(stored(input as [string, string][]))).toEqual({ records, orphans });
  });

  it("splits into pieces that join back to the text", () => {
    expect(splitText("abcdefg", 3)).toEqual(["abc", "def", "g"]);
  });
});

import { describe, expect, it } from "vitest";
import { buildDocument, deepFreeze } from "./fixtures";
import { type MapNode } from "./model";
import { cachedMeasurer, FONT_FAMILIES, fontStack, layoutNodeSize, measureNode, measureText, type TextMeasurer } from "./metrics";

const doc = deepFreeze(buildDocument({ root: ["t"] }));
const topic = (fields: Partial<MapNode>): MapNode => ({ ...doc.nodes.t, ...fields });

describe("measureNode without a text measurement", () => {
  it("sizes a new document's root and a new child as in the worked example", () => {
    expect(measureNode(doc, doc.nodes.root, null)).toEqual({ w: 100, h: 38 });
    expect(measureNode(doc, doc.nodes.t, null)).toEqual({ w: 103.6, h: 31 });
    expect(measureNode(doc, topic({ icon: "🙂" }), null)).toEqual({ w: 125.6, h: 31 });
    expect(layoutNodeSize(doc, topic({ icon: "🙂" }), null)).toEqual({ w: 103.6, h: 31 });
  });

  const long = "x".repeat(200);
  it.each([
    { name: "an empty text is one empty line", fields: { text: "" }, expected: { w: 70, h: 31 } },
    { name: "a missing text measures as empty", fields: { text: undefined as unknown as string }, expected: { w: 70, h: 31 } },
    { name: "200 characters clamp to 320", fields: { text: long }, expected: { w: 320, h: 31 } },
    { name: "the icon never widens past 320", fields: { text: long, icon: "🙂" }, expected: { w: 320, h: 31 } },
    { name: "lines are measured apart and stacked", fields: { text: "ab\nNew Topic" }, expected: { w: 103.6, h: 50 } },
    { name: "a trailing line break adds an empty line", fields: { text: "ab\n" }, expected: { w: 70, h: 50 } },
    { name: "font size 0 counts as 14", fields: { fontSize: 0 }, expected: { w: 103.6, h: 31 } },
    { name: "font size 20", fields: { fontSize: 20 }, expected: { w: 136, h: 39 } },
    { name: "a subtitle adds f + 4", fields: { subtitle: "sub" }, expected: { w: 103.6, h: 49 } },
    { name: "a link that is no address still adds 20", fields: { link: "not a url" }, expected: { w: 103.6, h: 51 } },
    { name: "a note adds 40", fields: { note: "n" }, expected: { w: 103.6, h: 71 } },
    { name: "empty strings count as absent", fields: { subtitle: "", link: "", note: "", icon: "", imageData: "" }, expected: { w: 103.6, h: 31 } },
    { name: "nulls count as absent", fields: { subtitle: null, link: null, note: null, icon: null, imageData: null }, expected: { w: 103.6, h: 31 } },
    { name: "a picture without a box is 200 × 150", fields: { text: "", imageData: "data:," }, expected: { w: 220, h: 191 } },
    { name: "a picture 200 wide widens to 220, never beyond", fields: { text: "", imageData: "data:,", imageWidth: 200, imageHeight: 40 }, expected: { w: 220, h: 81 } },
    { name: "a picture box is capped at 200", fields: { text: "", imageData: "data:,", imageWidth: 900, imageHeight: 900 }, expected: { w: 220, h: 241 } },
    { name: "a small picture leaves the width alone", fields: { imageData: "data:,", imageWidth: 30, imageHeight: 20 }, expected: { w: 103.6, h: 61 } },
    { name: "a wide picture is not clamped again", fields: { text: long, imageData: "data:,", imageWidth: 200 }, expected: { w: 320, h: 191 } },
  ])("$name", ({ fields, expected }) => {
    expect(measureNode(doc, topic(fields), null)).toEqual(expected);
  });

  it.each([
    [10, 14], [12, 16], [14, 19], [16, 22], [18, 24], [20, 27], [24, 32], [28, 38],
  ])("a line at size %i is %i high", (size, line) => {
    expect(measureNode(doc, topic({ fontSize: size }), null).h).toBe(line + 12);
  });

  it("gives the root its own minimum, padding and size", () => {
    const root = { ...doc.nodes.root, text: "", fontSize: undefined };
    expect(measureNode(doc, root, null)).toEqual({ w: 100, h: 38 });
    expect(measureNode(doc, { ...root, text: "x".repeat(30) }, null)).toEqual({ w: 320, h: 38 });
  });
});

describe("fontStack", () => {
  it.each([
    { family: "default", expected: undefined },
    { family: "", expected: undefined },
    { family: undefined, expected: undefined },
    { family: "Verdana", expected: "Verdana, Geneva, sans-serif" },
    { family: "Noto Serif", expected: '"Noto Serif", "Noto Serif JP", "Hiragino Mincho ProN", "Yu Mincho", serif' },
    { family: "Comic Sans", expected: '"Comic Sans", sans-serif' },
    { family: 'Odd "Name"\\', expected: '"Odd \\"Name\\"\\\\", sans-serif' },
    { family: "constructor", expected: '"constructor", sans-serif' },
  ])("$family", ({ family, expected }) => {
    expect(fontStack(family)).toBe(expected);
  });

  it("has a stack of its own for every listed family but default", () => {
    const own = FONT_FAMILIES.filter((f) => fontStack(f) !== undefined && fontStack(f) !== `"${f}", sans-serif`);
    expect(own).toEqual(FONT_FAMILIES.slice(1));
  });
});

describe("measureText through the platform", () => {
  const recording = (answer: (text: string) => number | undefined) => {
    const calls: string[] = [];
    const measurer: TextMeasurer = { measure: (text, font) => (calls.push(font), answer(text)) };
    return { calls, measurer };
  };

  it("asks with the size and stack as a CSS font, default topics in the fallback stack", () => {
    const { calls, measurer } = recording((t) => t.length * 7);
    expect(measureText("abc", 14, "Verdana", measurer)).toBe(21);
    expect(measureText("abc", 16, "default", measurer)).toBe(21);
    expect(measureText("abc", 12, "My Font", measurer)).toBe(21);
    expect(calls).toEqual([
      "14px Verdana, Geneva, sans-serif",
      '16px "SF Pro Text", "SF Pro Display", "Helvetica Neue", Arial, sans-serif',
      '12px "My Font", sans-serif',
    ]);
  });

  it.each([
    { name: "no answer", answer: () => undefined },
    { name: "a non-finite answer", answer: () => NaN },
    { name: "a failure", answer: () => { throw new Error("no context"); } },
  ])("falls back to the code-unit estimate on $name", ({ answer }) => {
    expect(measureText("日本語😀", 10, "default", { measure: answer })).toBe(5 * 10 * 0.6);
  });

  it("sizes topics with the platform's widths", () => {
    const { measurer } = recording((t) => (t === "wide" ? 250 : 10));
    expect(measureNode(doc, topic({ text: "a\nwide" }), measurer)).toEqual({ w: 278, h: 50 });
  });

  it("caches answers by font and text without changing them", () => {
    const { calls, measurer } = recording((t) => t.length);
    const cached = cachedMeasurer(measurer, 2);
    const widths = ["a", "bb", "a", "ccc", "a"].map((t) => cached.measure(t, "14px X"));
    expect(widths).toEqual([1, 2, 1, 3, 1]);
    expect(calls.length).toBe(4); // "a" asked again only after the full cache was dropped
  });
});

import { describe, expect, it, vi } from "vitest";
import { narrowJson } from "./jsonText";

describe("narrowJson", () => {
  // A surrogate pair cut by the converter's passes of 8,192 characters: `{"pad":"`, the padding
  // and `","rocket":"` put its first half last in the first pass.
  const straddling = { pad: "x".repeat(8192 - 8 - 12 - 1), rocket: "🚀", after: "企画" };
  it.each([
    ["Japanese and emoji in values and keys", { "キー": "企画 🚀", list: ["調査", 1, null] }],
    ["Latin-1 letters and a lone surrogate", { name: "é à ÿ", broken: "\ud800 lone", high: "\u00ff\u0100\uffff" }],
    ["a pair across two passes", straddling],
    ["escapes already in the text", { quote: 'say "企画"\n\\', control: "\u0001\u0085" }],
  ])("reads back as the same value: %s", (_, value) => {
    const text = JSON.stringify(value);
    if (value === straddling) expect(text.charCodeAt(8191)).toBe(0xd83d);
    const narrow = narrowJson(text);
    expect(JSON.parse(narrow)).toEqual(value);
    expect(/[^\u0000-\u007f]/.test(narrow)).toBe(false);
  });

  it("hands back an ASCII text as it is, and leaves a broken text broken", () => {
    const ascii = JSON.stringify({ a: "plain", n: [1, 2] });
    expect(narrowJson(ascii)).toBe(ascii);
    expect(() => JSON.parse(narrowJson('{"a": 企画}'))).toThrow(SyntaxError);
  });

  it("gives the same text where the platform has no text decoder", async () => {
    const text = JSON.stringify({ a: "企画 🚀 café", pad: "x".repeat(20000), b: "\ud800" });
    vi.stubGlobal("TextDecoder", undefined);
    vi.resetModules();
    try {
      const { narrowJson: withoutDecoder } = await import("./jsonText");
      expect(withoutDecoder(text)).toBe(narrowJson(text));
    } finally {
      vi.unstubAllGlobals();
      vi.resetModules();
    }
  });
});

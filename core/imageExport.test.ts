import { describe, expect, it } from "vitest";
import { buildDocument } from "./fixtures";
import { buildMapSvg, buildPdf, rasterPlan, MAX_RASTER_SIDE } from "./imageExport";
import type { MapDocument } from "./model";

const rootOnly = (): MapDocument => buildDocument({ root: [] }, { root: { position: { dx: 150, dy: 300 } } }, { fileName: "" });

describe("buildMapSvg", () => {
  it("draws a lone root with the bounds, background, box and text at the documented places", () => {
    const svg = buildMapSvg(rootOnly(), new Map([["root", { w: 100, h: 38 }]]));
    expect(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" width="180" height="118" viewBox="60 241 180 118"><defs></defs>')).toBe(true);
    expect(svg).toContain('<rect x="60" y="241" width="180" height="118" fill="#fafafa"/>');
    expect(svg).toContain('<rect x="100" y="281" width="100" height="38" rx="18" fill="white" stroke="#007aff" stroke-width="1.5"/>');
    expect(svg).toMatch(/<text x="150" y="304" text-anchor="middle" font-size="16"[^>]*>[^<]*<\/text><\/svg>$/);
  });

  it("gives each cross-link an arrowhead of its own colour, and bezier edges whatever the style", () => {
    const doc = buildDocument(
      { root: ["a", "b"] },
      { a: { position: { dx: 200, dy: 0 } }, b: { position: { dx: 200, dy: 100 } } },
      { edgeStyle: 1, relationships: [
        { id: "r1", fromId: "a", toId: "b", color: 0xffff0000, label: null },
        { id: "r2", fromId: "b", toId: "a", label: null },
        { id: "r3", fromId: "a", toId: "gone", color: 0xff00ff00, label: null },
      ] },
    );
    const svg = buildMapSvg(doc, new Map());
    expect(svg).toContain('<marker id="relArrow-ff0000"');
    expect(svg).toContain('fill="#ff0000"/></marker>');
    expect(svg).toContain('stroke="#ff0000" stroke-width="2" stroke-dasharray="7 5" fill="none" marker-end="url(#relArrow-ff0000)"');
    expect(svg).toContain('stroke="#7c5cbf" stroke-width="2" stroke-dasharray="7 5" fill="none" marker-end="url(#relArrow-7c5cbf)"');
    expect(svg).not.toContain("00ff00");
    expect(svg).not.toContain("context-stroke");
    expect(svg).toContain('d="M150,300 C175,300 175,0 200,0"');
  });

  it("writes titles with markup and control characters as well-formed text", () => {
    const doc = buildDocument({ root: [] }, { root: { text: "A & <B>\u0001\u000b\ud800 two\nlines" } });
    const svg = buildMapSvg(doc, new Map());
    expect(svg).toContain(">A &amp; &lt;B&gt; two\nlines</text>");
  });

  it("draws an empty map as an empty 100 × 100 drawing", () => {
    expect(buildMapSvg({ ...rootOnly(), nodes: {} }, new Map())).toBe('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"></svg>');
  });
});

describe("rasterPlan", () => {
  it.each([
    { name: "scale 3", input: [180, 118, 3], expected: { width: 540, height: 354, scaledDown: false } },
    { name: "a fractional side rounds up", input: [101, 50, 1.5], expected: { width: 152, height: 75, scaledDown: false } },
    { name: "a tiny drawing keeps one pixel", input: [0.1, 0.1, 1], expected: { width: 1, height: 1, scaledDown: false } },
  ])("$name", ({ input: [w, h, s], expected }) => {
    expect(rasterPlan(w, h, s)).toMatchObject(expected);
  });

  it("scales a map taller than the raster limit down until it fits", () => {
    // About what a thousand topics at scale 2 asks for.
    const plan = rasterPlan(6_000, 74_000, 2);
    expect(plan.scaledDown).toBe(true);
    expect(plan.height).toBeLessThanOrEqual(MAX_RASTER_SIDE);
    expect(plan.height).toBeGreaterThan(MAX_RASTER_SIDE - 20);
    expect(plan.width / plan.height).toBeCloseTo(6_000 / 74_000, 3);
  });
});

describe("buildPdf", () => {
  it("points the cross-reference table and each entry at the right bytes", () => {
    const jpeg = Uint8Array.from([0xff, 0xd8, 1, 2, 3, 0xff, 0xd9]);
    const pdf = buildPdf(jpeg, 269.6, 177.2);
    const text = new TextDecoder("latin1").decode(pdf);
    expect(text.startsWith("%PDF-1.4\n")).toBe(true);
    expect(text).toContain("/MediaBox [0 0 270 177]");
    expect(text).toContain("/Width 270 /Height 177");
    const xref = text.indexOf("xref\n");
    expect(text.endsWith(`startxref\n${xref}\n%%EOF\n`)).toBe(true);
    const entries = text.slice(xref).split("\n").slice(3, 8);
    entries.forEach((entry, i) => {
      expect(entry).toMatch(/^\d{10} 00000 n $/);
      expect(text.slice(Number(entry.slice(0, 10))).startsWith(`${i + 1} 0 obj\n`)).toBe(true);
    });
    // The picture's bytes are carried unchanged.
    const start = text.indexOf("stream\n") + 7;
    expect([...pdf.slice(start, start + jpeg.length)]).toEqual([...jpeg]);
  });
});

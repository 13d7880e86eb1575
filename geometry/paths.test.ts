import { describe, expect, it } from "vitest";
import { edgePath } from "./edgePath";
import { relationshipPath, relationshipStrokeWidth } from "./relationshipPath";
import { handDrawnAngle } from "./handDrawn";

describe("edgePath", () => {
  it.each([
    { name: "bezier", style: 0, expected: "M0,0 C100,0 100,100 200,100" },
    { name: "straight", style: 1, expected: "M0,0 L200,100" },
    { name: "orthogonal", style: 2, expected: "M0,0 L100,0 L100,100 L200,100" },
    { name: "unknown style draws as bezier", style: 7, expected: "M0,0 C100,0 100,100 200,100" },
  ])("$name", ({ style, expected }) => {
    expect(edgePath(style, 0, 0, 200, 100)).toBe(expected);
  });

  it("keeps fractional and negative coordinates unrounded", () => {
    expect(edgePath(2, -10.5, 3.25, 20, -7)).toBe("M-10.5,3.25 L4.75,3.25 L4.75,-7 L20,-7");
  });
});

describe("relationshipPath", () => {
  it("bows the curve 20 units above the midpoint", () => {
    expect(relationshipPath(0, 0, 200, 100)).toBe("M0,0 Q100,30 200,100");
    expect(relationshipPath(100, 50, 100, 50)).toBe("M100,50 Q100,30 100,50");
  });

  it.each([
    { lineWidth: 2.5, expected: 2 },
    { lineWidth: 1, expected: 1.5 },
    { lineWidth: 6, expected: 5.5 },
  ])("stroke width for line width $lineWidth is $expected", ({ lineWidth, expected }) => {
    expect(relationshipStrokeWidth(lineWidth)).toBe(expected);
  });
});

describe("handDrawnAngle", () => {
  it("gives -0.1568 degrees for the root", () => {
    expect(handDrawnAngle("root")).toBeCloseTo(-0.1568, 10);
  });

  it("stays within [-0.8, 0.8) and wraps the hash to 32 bits", () => {
    // A long id overflows 32 bits many times; the angle must still be in range.
    const ids = ["", "a", "n_1718000000000_42", "x".repeat(500), "メインテーマ😀"];
    for (const id of ids) {
      const angle = handDrawnAngle(id);
      expect(angle).toBeGreaterThanOrEqual(-0.8);
      expect(angle).toBeLessThan(0.8);
    }
    expect(handDrawnAngle("")).toBe(-0.8);
  });

  it("takes |−2147483648| as 2147483648", () => {
    // This id's 32-bit hash is exactly the smallest signed integer.
    let a = 0;
    const id = "polygenelubricants";
    for (const ch of id) a = (Math.imul(31, a) + ch.charCodeAt(0)) | 0;
    expect(a).toBe(-2147483648);
    expect(handDrawnAngle(id)).toBeCloseTo(-0.8 + 0.648 * 1.6, 10);
  });
});

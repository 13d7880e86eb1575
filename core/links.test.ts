import { describe, expect, it } from "vitest";
import { buildDocument, deepFreeze } from "./fixtures";
import { type MapDocument, type Relationship } from "./model";
import { safeLinkUrl, sanitizeRelationships } from "./links";

const rel = (id: string, fromId: string, toId: string): Relationship => ({ id, fromId, toId, color: 4286340287, label: null });

describe("sanitizeRelationships", () => {
  const base = buildDocument({ root: ["a", "b"] });

  it.each([
    { name: "keeps the first of two equal pairs", rels: [rel("1", "a", "b"), rel("2", "a", "b")], kept: ["1"] },
    { name: "keeps both directions", rels: [rel("1", "a", "b"), rel("2", "b", "a")], kept: ["1", "2"] },
    { name: "drops a dangling end", rels: [rel("1", "a", "gone"), rel("2", "gone", "b"), rel("3", "root", "a")], kept: ["3"] },
    { name: "drops a link whose end is an inherited name", rels: [rel("1", "a", "toString")], kept: [] },
    { name: "drops entries that are not records", rels: [null, rel("1", "a", "b"), 7] as unknown as Relationship[], kept: ["1"] },
  ])("$name", ({ rels, kept }) => {
    const doc = deepFreeze({ ...base, relationships: rels });
    expect(sanitizeRelationships(doc).relationships.map((r) => r.id)).toEqual(kept);
  });

  it("makes a missing list empty and leaves a clean document as it is", () => {
    const missing = { ...base, relationships: undefined } as unknown as MapDocument;
    expect(sanitizeRelationships(missing).relationships).toEqual([]);
    const clean = deepFreeze({ ...base, relationships: [rel("1", "a", "b")] });
    expect(sanitizeRelationships(clean)).toBe(clean);
  });
});

describe("safeLinkUrl", () => {
  it.each([
    { input: "  https://example.com/a b  ", expected: "https://example.com/a b" },
    { input: "HTTP://Example.com", expected: "HTTP://Example.com" },
    { input: "mailto:someone@example.com", expected: "mailto:someone@example.com" },
    { input: "tel:+81-3-0000-0000", expected: "tel:+81-3-0000-0000" },
    { input: "/docs/a", expected: "/docs/a" },
    { input: "javascript:alert(1)", expected: undefined },
    { input: " JavaScript:alert(1)", expected: undefined },
    { input: "data:text/html,<b>x</b>", expected: undefined },
    { input: "file:///etc/passwd", expected: undefined },
    { input: "//evil.example/x", expected: undefined },
    { input: "example.com", expected: undefined },
    { input: "not an address", expected: undefined },
    { input: "   ", expected: undefined },
    { input: "", expected: undefined },
    { input: null, expected: undefined },
    { input: undefined, expected: undefined },
  ])("$input → $expected", ({ input, expected }) => {
    expect(safeLinkUrl(input)).toBe(expected);
  });
});

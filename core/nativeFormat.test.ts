import { describe, expect, it } from "vitest";
import { createDocument, type MapDocument } from "./model";
import { readNativeDocument, writeNativeDocument } from "./nativeFormat";

const NEW_DOCUMENT_TEXT = `{
  "version": 1,
  "fileName": "",
  "rootId": "root",
  "layout": 0,
  "edgeStyle": 0,
  "lineWidth": 2.5,
  "nodeSpacingH": 200,
  "nodeSpacingV": 50,
  "nodes": {
    "root": {
      "id": "root",
      "text": "メインテーマ",
      "color": 4278221567,
      "position": {
        "dx": 150,
        "dy": 300
      },
      "parentId": null,
      "childIds": [],
      "isCollapsed": false,
      "fontSize": 16,
      "fontFamily": "default",
      "borderWidth": 1.5,
      "hasShadow": true
    }
  },
  "relationships": []
}`;

// A document whose unknown member holds arrays inside arrays, so that the innermost array sits
// `levels` levels down with the document as level 1; under `nodes` it sits in a topic's member.
function nested(levels: number, under: "document" | "nodes" = "document"): string {
  if (under === "document") return `{"nodes": {}, "relationships": [], "x": ${"[".repeat(levels - 1)}${"]".repeat(levels - 1)}}`;
  return `{"nodes": {"root": {"id": "root", "x": ${"[".repeat(levels - 3)}${"]".repeat(levels - 3)}}}}`;
}

// A map with a child carrying a picture, emoji, Japanese text, a note with line breaks, members
// unknown to the model at every level, a floating topic and a cross-link.
function richDocument(): MapDocument {
  const doc = createDocument();
  const root = { ...doc.nodes.root, childIds: ["n_1_1"], futureRootFlag: { nested: [1, "two", null] } };
  return Object.freeze({
    ...doc,
    fileName: "旅行 ✈️ plan",
    nodes: {
      root,
      n_1_1: {
        id: "n_1_1",
        text: "京都🍵\n二行目",
        color: 4286340287,
        position: { dx: 350.25, dy: 1.2246467991473532e-14, z: 3 },
        parentId: "root",
        childIds: [],
        note: 'tab\there "quoted" \\ back',
        imageData: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
        imageWidth: 120,
        imageHeight: 80.5,
        icon: "🎉",
        link: null,
      },
      n_1_2: { id: "n_1_2", text: "floating", color: 0, position: { dx: -40, dy: 0.000001 }, parentId: null, childIds: [] },
    },
    relationships: [{ id: "n_1_3", fromId: "n_1_1", toId: "n_1_2", color: 4286340287, label: null, bend: 0.5 }],
    bgMode: "image",
    bgImageData: null,
    futureDocumentMember: ["kept", { deep: true }],
  } as unknown as MapDocument);
}

describe("writeNativeDocument", () => {
  it("writes a new document exactly as the reference text", () => {
    expect(writeNativeDocument(createDocument())).toBe(NEW_DOCUMENT_TEXT);
  });

  it.each([
    { name: "fraction", value: 259.5, expected: "259.5" },
    { name: "colour beyond 32-bit signed range", value: 4278221567, expected: "4278221567" },
    { name: "smallest plain magnitude", value: 0.000001, expected: "0.000001" },
    { name: "below the plain range", value: 1e-7, expected: "1e-7" },
    { name: "largest plain magnitude", value: 123456789012345680000, expected: "123456789012345680000" },
    { name: "at 10^21", value: 1e21, expected: "1e+21" },
    { name: "cosine residue", value: 1.2246467991473532e-14, expected: "1.2246467991473532e-14" },
    { name: "shortest round trip", value: 0.1 + 0.2, expected: "0.30000000000000004" },
    { name: "negative zero", value: -0, expected: "0" },
    { name: "NaN", value: NaN, expected: "null" },
    { name: "infinity", value: -Infinity, expected: "null" },
  ])("writes a number: $name", ({ value, expected }) => {
    const doc = { ...createDocument(), lineWidth: value };
    expect(writeNativeDocument(doc)).toContain(`\n  "lineWidth": ${expected},\n`);
  });

  it("escapes only quotes, backslashes and control characters", () => {
    const doc = { ...createDocument(), fileName: 'a"b\\c\nd\te\r\b\f\u0001\u001f 日本語 😀 \u007f' };
    expect(writeNativeDocument(doc)).toContain(
      String.raw`"fileName": "a\"b\\c\nd\te\r\b\f\u0001\u001f 日本語 😀 ` + "\u007f" + '",',
    );
  });

  it("keeps members where they were first received and puts new ones after", () => {
    const read = readNativeDocument('{"zeta": 1, "nodes": {}, "version": 2, "relationships": []}');
    const edited = { ...read, zeta: 5, fileName: "later" };
    expect(writeNativeDocument(edited)).toBe(
      '{\n  "zeta": 5,\n  "nodes": {},\n  "version": 2,\n  "relationships": [],\n  "fileName": "later"\n}',
    );
  });

  it("leaves out members that hold undefined", () => {
    const doc = { ...createDocument(), themePresetId: undefined };
    expect(writeNativeDocument(doc)).toBe(NEW_DOCUMENT_TEXT);
  });
});

describe("readNativeDocument", () => {
  it("reads back what was written, unknown members, pictures, Japanese text and emoji included", () => {
    const doc = richDocument();
    const text = writeNativeDocument(doc);
    const read = readNativeDocument(text);
    expect(read).toEqual(doc);
    expect(writeNativeDocument(read)).toBe(text);
  });

  it("reads numbers that are not finite back as null", () => {
    const doc = { ...createDocument(), lineWidth: NaN, nodeSpacingH: Infinity };
    const read = readNativeDocument(writeNativeDocument(doc));
    expect(read.lineWidth).toBeNull();
    expect(read.nodeSpacingH).toBeNull();
  });

  it("reads number literals beyond the double range as null, as saving would store them", () => {
    const text = '{"nodes": {"a": {"position": {"dx": 1e999, "dy": 2}}}, "relationships": [], "lineWidth": -1e999, "x": [1e999, 1e308]}';
    const read = readNativeDocument(text);
    expect(read).toEqual({ nodes: { a: { position: { dx: null, dy: 2 } } }, relationships: [], lineWidth: null, x: [null, 1e308] });
    expect(readNativeDocument(writeNativeDocument(read))).toEqual(read);
  });

  const NO_RECORD = "the file holds no document record";
  const NO_TOPICS = "the document has no record of topics";
  it.each([
    { name: "an array", text: "[]", reason: NO_RECORD },
    { name: "a number", text: "42", reason: NO_RECORD },
    { name: "null", text: "null", reason: NO_RECORD },
    { name: "a string", text: '"nodes"', reason: NO_RECORD },
    { name: "no nodes", text: '{"version": 1}', reason: NO_TOPICS },
    { name: "nodes null", text: '{"nodes": null}', reason: NO_TOPICS },
    { name: "nodes false", text: '{"nodes": false}', reason: NO_TOPICS },
    { name: "nodes 0", text: '{"nodes": 0}', reason: NO_TOPICS },
    { name: "nodes empty text", text: '{"nodes": ""}', reason: NO_TOPICS },
    { name: "nodes true", text: '{"nodes": true}', reason: NO_TOPICS },
    { name: "nodes a list", text: '{"nodes": [{"id": "root"}]}', reason: NO_TOPICS },
    { name: "a value nested 129 levels deep", text: nested(129), reason: "values nested more than 128 levels deep" },
    { name: "deep nesting inside a topic", text: nested(200, "nodes"), reason: "values nested more than 128 levels deep" },
  ])("rejects $name with Invalid file", ({ text, reason }) => {
    expect(() => readNativeDocument(text)).toThrow(expect.objectContaining({ message: "Invalid file", reason }));
  });

  it("accepts values nested 128 levels deep and writes them back", () => {
    const text = nested(128);
    expect(writeNativeDocument(readNativeDocument(text))).toBe(writeNativeDocument(JSON.parse(text)));
  });

  it("reads a chain of 30,000 topics, which nests no deeper than any other map", () => {
    const ids = Array.from({ length: 30_000 }, (_, i) => (i === 0 ? "root" : `n_${i}_0`));
    const nodes = Object.fromEntries(
      ids.map((id, i) => [id, { id, text: id, color: 0, position: { dx: 0, dy: 0 }, parentId: ids[i - 1] ?? null, childIds: i + 1 < ids.length ? [ids[i + 1]] : [] }]),
    );
    const text = writeNativeDocument({ ...createDocument(), nodes });
    expect(Object.keys(readNativeDocument(text).nodes)).toHaveLength(30_000);
  });

  it("passes the parser's own error on for a syntax error", () => {
    expect(() => readNativeDocument('{"nodes": {')).toThrow(SyntaxError);
  });

  it.each([
    { name: "missing", text: '{"nodes": {}}', expected: '{"nodes":{},"relationships":[]}' },
    { name: "an object", text: '{"relationships": {"a": 1}, "nodes": {}}', expected: '{"relationships":[],"nodes":{}}' },
    { name: "null", text: '{"nodes": {}, "relationships": null}', expected: '{"nodes":{},"relationships":[]}' },
  ])("reads a relationship list that is $name as empty, trusting the rest", ({ text, expected }) => {
    expect(JSON.stringify(readNativeDocument(text))).toBe(expected);
  });
});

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

  it.each([
    { name: "an array", text: "[]" },
    { name: "a number", text: "42" },
    { name: "null", text: "null" },
    { name: "a string", text: '"nodes"' },
    { name: "no nodes", text: '{"version": 1}' },
    { name: "nodes null", text: '{"nodes": null}' },
    { name: "nodes false", text: '{"nodes": false}' },
    { name: "nodes 0", text: '{"nodes": 0}' },
    { name: "nodes empty text", text: '{"nodes": ""}' },
    { name: "nodes true", text: '{"nodes": true}' },
    { name: "nodes a list", text: '{"nodes": [{"id": "root"}]}' },
  ])("rejects $name with Invalid file", ({ text }) => {
    expect(() => readNativeDocument(text)).toThrow(new Error("Invalid file"));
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

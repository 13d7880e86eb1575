import { describe, expect, it } from "vitest";
import { layoutDocument } from "./layout";
import { createDocument, type MapDocument, type MapNode } from "./model";
import { readNativeDocument, writeNativeDocument } from "./nativeFormat";
import { normalizeLoadedDocument, repairDocument } from "./normalize";

function topic(id: string, parentId: string | null, childIds: string[], extra: object = {}): MapNode {
  return { id, text: id, color: 4278190080, position: { dx: 0, dy: 0 }, parentId, childIds, ...extra };
}

function documentOf(nodes: Record<string, unknown>, extra: object = {}): MapDocument {
  return Object.freeze({ ...createDocument(), nodes, ...extra }) as MapDocument;
}

// Each topic's parent and children, the shape the repair is judged by.
function shape(doc: MapDocument): Record<string, [string | null, string[]]> {
  return Object.fromEntries(Object.values(doc.nodes).map((n) => [n.id, [n.parentId, n.childIds]]));
}

describe("normalizeLoadedDocument", () => {
  it.each([
    { name: "wide picture", size: { imageWidth: 400, imageHeight: 300 }, expected: { imageWidth: 200, imageHeight: 150 } },
    { name: "tall picture", size: { imageWidth: 300, imageHeight: 600 }, expected: { imageWidth: 100, imageHeight: 200 } },
    { name: "width only", size: { imageWidth: 250 }, expected: { imageWidth: 200 } },
    { name: "height only", size: { imageHeight: 201 }, expected: { imageHeight: 200 } },
    { name: "rounds halves up", size: { imageWidth: 400, imageHeight: 301 }, expected: { imageWidth: 200, imageHeight: 151 } },
    { name: "both sides too large", size: { imageWidth: 1000, imageHeight: 2000 }, expected: { imageWidth: 100, imageHeight: 200 } },
    { name: "small picture", size: { imageWidth: 200, imageHeight: 120 }, expected: { imageWidth: 200, imageHeight: 120 } },
  ])("bounds the picture box: $name", ({ size, expected }) => {
    const doc = documentOf({ root: { ...createDocument().nodes.root, ...size } });
    const root = normalizeLoadedDocument(doc).nodes.root;
    expect({ imageWidth: root.imageWidth, imageHeight: root.imageHeight }).toEqual({
      imageWidth: undefined,
      imageHeight: undefined,
      ...expected,
    });
  });

  it("lays the document out in its own layout without touching its input", () => {
    const root = { ...createDocument().nodes.root, text: "Plan", childIds: ["a", "b"] };
    const child = (id: string) => topic(id, "root", [], { text: "New Topic", position: { dx: 9, dy: 9 } });
    const doc = documentOf({ root, a: child("a"), b: child("b") }, { layout: 2 });
    const out = normalizeLoadedDocument(doc);
    expect(out.nodes.a.position).toEqual({ dx: expect.closeTo(-1.8, 9), dy: 354.5 });
    expect(out.nodes.b.position).toEqual({ dx: expect.closeTo(301.8, 9), dy: 354.5 });
    expect(out.layout).toBe(2);
    expect(doc.nodes.a.position).toEqual({ dx: 9, dy: 9 });
  });

  it("leaves a sound document as it was, member order included", () => {
    const doc = documentOf(
      {
        root: { ...createDocument().nodes.root, childIds: ["a"], extra: 1 },
        a: topic("a", "root", [], { imageWidth: 120 }),
        f: topic("f", null, ["g"]),
        g: topic("g", "f", []),
      },
      { layout: 7, relationships: [{ id: "r", fromId: "a", toId: "gone", color: 1, label: null }], unknown: "kept" },
    );
    expect(writeNativeDocument(normalizeLoadedDocument(doc))).toBe(writeNativeDocument(doc));
  });

  // Each row changes the document, its root or a floating topic and lists the fields expected there.
  type Fields = Record<string, unknown>;
  it.each<{ name: string; doc?: Fields; root?: Fields; floating?: Fields; expected: { doc?: Fields; root?: Fields; floating?: Fields } }>([
    { name: "a huge spacing", doc: { nodeSpacingH: 1e308 }, expected: { doc: { nodeSpacingH: 10_000 } } },
    { name: "a negative spacing", doc: { nodeSpacingV: -50 }, expected: { doc: { nodeSpacingV: 0 } } },
    { name: "a spacing beyond the double range", doc: { nodeSpacingV: Infinity }, expected: { doc: { nodeSpacingV: 50 } } },
    { name: "a huge line width", doc: { lineWidth: 1e300 }, expected: { doc: { lineWidth: 50 } } },
    { name: "a far root", root: { position: { dx: -5e9, dy: 1e308, z: 1 } }, expected: { root: { position: { dx: -1e9, dy: 1e9, z: 1 } } } },
    { name: "a far floating topic", floating: { position: { dx: 1e300, dy: 7 } }, expected: { floating: { position: { dx: 1e15, dy: 7 } } } },
    { name: "a huge font", root: { fontSize: 1e308 }, expected: { root: { fontSize: 400 } } },
    { name: "a negative font size", root: { fontSize: -3 }, expected: { root: { fontSize: 0 } } },
    { name: "an infinite border", root: { borderWidth: Infinity }, expected: { root: { borderWidth: undefined } } },
    { name: "a huge picture", root: { imageWidth: 1e308, imageHeight: 150 }, expected: { root: { imageWidth: 200, imageHeight: 0 } } },
    { name: "a negative picture height", root: { imageHeight: -20 }, expected: { root: { imageHeight: 0 } } },
  ])("brings $name into range", ({ doc = {}, root = {}, floating = {}, expected }) => {
    const input = documentOf(
      { root: { ...createDocument().nodes.root, ...root }, floating: topic("floating", null, [], floating) },
      { layout: 7, ...doc },
    );
    const out = normalizeLoadedDocument(input) as unknown as Fields & { nodes: Record<string, Fields> };
    const pick = (record: Fields, fields: Fields = {}) => Object.fromEntries(Object.keys(fields).map((k) => [k, record[k]]));
    expect(pick(out, expected.doc)).toEqual(expected.doc ?? {});
    expect(pick(out.nodes.root, expected.root)).toEqual(expected.root ?? {});
    expect(pick(out.nodes.floating, expected.floating)).toEqual(expected.floating ?? {});
  });

  it("places the topics of a map with a spacing of 1e308 at finite positions that a save keeps", () => {
    const text = '{"rootId": "r", "layout": 0, "nodeSpacingH": 1e308, "nodeSpacingV": 1e999, "nodes": {"r": {"id": "r", "childIds": ["a", "b"], "position": {"dx": 0, "dy": 0}}, "a": {"id": "a", "parentId": "r", "fontSize": 1e308}, "b": {"id": "b", "parentId": "r"}}}';
    const loaded = normalizeLoadedDocument(readNativeDocument(text));
    for (const layout of [0, 1, 2, 3, 4]) {
      for (const { position } of Object.values(layoutDocument(loaded, layout).nodes)) {
        expect([position.dx, position.dy].every(Number.isFinite)).toBe(true);
      }
    }
    expect(loaded.nodes.b.position).toEqual({ dx: 10_000, dy: 301 });
    const saved = writeNativeDocument(loaded);
    expect(writeNativeDocument(normalizeLoadedDocument(readNativeDocument(saved)))).toBe(saved);
  });

  it("reads an empty map without a root and leaves it as it is", () => {
    const out = normalizeLoadedDocument(readNativeDocument('{"nodes": {}}'));
    expect(out).toEqual({ nodes: {}, relationships: [], fileName: "", rootId: "root", lineWidth: 2.5, nodeSpacingH: 200, nodeSpacingV: 50 });
  });
});

describe("repairing broken documents", () => {
  it("gives a topic missing its fields the values a topic would have, keeping its other members", () => {
    const doc = documentOf({
      root: { ...createDocument().nodes.root, childIds: ["a", "b"] },
      a: { parentId: "root", note: "kept" },
      b: { id: "wrong", text: 12, color: "red", position: { dx: 5, dy: "x", z: 1 }, parentId: 3, childIds: "c" },
      c: "not a topic",
      d: null,
      e: [1, 2],
    });
    const out = repairDocument(doc);
    expect(out.nodes).toEqual({
      root: doc.nodes.root,
      a: { id: "a", text: "", color: 4278221567, position: { dx: 0, dy: 0 }, parentId: "root", childIds: [], note: "kept" },
      b: { id: "b", text: "12", color: 4278221567, position: { dx: 5, dy: 0, z: 1 }, parentId: "root", childIds: [] },
    });
    expect(Object.keys(out.nodes.a)).toEqual(["id", "text", "color", "position", "parentId", "childIds", "note"]);
  });

  it.each([
    {
      name: "a child listed under two parents stays with the one its parentId names",
      nodes: { root: topic("root", null, ["a", "b"]), a: topic("a", "root", ["c"]), b: topic("b", "root", ["c"]), c: topic("c", "b", []) },
      expected: { root: [null, ["a", "b"]], a: ["root", []], b: ["root", ["c"]], c: ["b", []] },
    },
    {
      name: "without a matching parentId the first parent listing it keeps it",
      nodes: { root: topic("root", null, ["a", "b"]), a: topic("a", "root", ["c"]), b: topic("b", "root", ["c"]), c: topic("c", null, []) },
      expected: { root: [null, ["a", "b"]], a: ["root", ["c"]], b: ["root", []], c: ["a", []] },
    },
    {
      name: "a cycle through the root is cut at the root",
      nodes: { root: topic("root", "b", ["a"]), a: topic("a", "root", ["b"]), b: topic("b", "a", ["root"]) },
      expected: { root: [null, ["a"]], a: ["root", ["b"]], b: ["a", []] },
    },
    {
      name: "a cycle apart from the root becomes a floating branch",
      nodes: { root: topic("root", null, []), x: topic("x", "y", ["y"]), y: topic("y", "x", ["x"]) },
      expected: { root: [null, []], x: [null, ["y"]], y: ["x", []] },
    },
    {
      name: "a topic lists itself",
      nodes: { root: topic("root", "root", ["root", "a"]), a: topic("a", "a", ["a"]) },
      expected: { root: [null, ["a"]], a: ["root", []] },
    },
    {
      name: "missing, repeated and non-text child ids are dropped",
      nodes: { root: topic("root", null, ["a", "gone", "a", 7, "constructor", "b"] as string[]), a: topic("a", "root", []), b: topic("b", "root", []) },
      expected: { root: [null, ["a", "b"]], a: ["root", []], b: ["root", []] },
    },
    {
      name: "a child repeated in its parent's list, beside a topic the parent forgot",
      nodes: { root: topic("root", null, ["a", "a"]), a: topic("a", "root", []), b: topic("b", "root", []) },
      expected: { root: [null, ["a", "b"]], a: ["root", []], b: ["root", []] },
    },
    {
      name: "a topic whose parent does not list it is appended to that parent",
      nodes: { root: topic("root", null, ["a"]), a: topic("a", "root", []), b: topic("b", "root", []) },
      expected: { root: [null, ["a", "b"]], a: ["root", []], b: ["root", []] },
    },
    {
      name: "children with wrong parent links are claimed by the parent listing them",
      nodes: { root: topic("root", null, ["a"]), a: topic("a", "elsewhere", ["b"]), b: topic("b", null, []) },
      expected: { root: [null, ["a"]], a: ["root", ["b"]], b: ["a", []] },
    },
    {
      name: "a parent link to no topic makes a floating topic",
      nodes: { root: topic("root", null, []), f: topic("f", "gone", []) },
      expected: { root: [null, []], f: [null, []] },
    },
  ])("$name", ({ nodes, expected }) => {
    const out = repairDocument(documentOf(nodes));
    expect(shape(out)).toEqual(expected);
    expect(shape(repairDocument(out))).toEqual(expected);
  });

  it("keeps a topic keyed __proto__ as an ordinary topic", () => {
    const doc = readNativeDocument(
      '{"rootId": "__proto__", "layout": 0, "nodes": {"__proto__": {"id": "__proto__", "text": "odd", "childIds": ["a"]}, "a": {"id": "a"}}}',
    );
    const out = normalizeLoadedDocument(doc);
    expect(Object.keys(out.nodes)).toEqual(["__proto__", "a"]);
    expect(shape(out)).toEqual(Object.fromEntries([["__proto__", [null, ["a"]]], ["a", ["__proto__", []]]]));
    expect(out.nodes.a.position).toEqual({ dx: 200, dy: 0 });
  });

  it("fills in missing map values so that layout places topics at finite positions", () => {
    const doc = readNativeDocument(
      '{"rootId": 5, "layout": 0, "lineWidth": "2", "nodes": {"5": {"childIds": ["a"]}, "a": {"parentId": "5"}}, "relationships": [null, 3, {"id": "r"}]}',
    );
    const out = normalizeLoadedDocument(doc);
    expect(out).toMatchObject({ rootId: "5", fileName: "", lineWidth: 2.5, nodeSpacingH: 200, nodeSpacingV: 50 });
    expect(out.nodes.a.position).toEqual({ dx: 200, dy: 0 });
    expect(out.relationships).toEqual([{ id: "r" }]);
  });

  it("leaves a document whose root is missing unlaid but repaired", () => {
    const doc = documentOf({ a: { childIds: ["b"], position: { dx: 3, dy: 4 } }, b: { parentId: "a" } }, { rootId: "gone" });
    const out = normalizeLoadedDocument(doc);
    expect(out.rootId).toBe("gone");
    expect(shape(out)).toEqual({ a: [null, ["b"]], b: ["a", []] });
    expect(out.nodes.a.position).toEqual({ dx: 3, dy: 4 });
    expect(layoutDocument(out, 0)).toBe(out);
  });
});

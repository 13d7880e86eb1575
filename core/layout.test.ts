import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { buildDocument, deepFreeze, withoutTopic } from "./fixtures";
import { copyRecord, copyRecordsBySpreading, layoutDocument } from "./layout";
import { recordKeys } from "./access";
import { createDocument, type MapDocument, type MapNode } from "./model";
import { cloneSubtree, isAncestor, subtreeIds, topLevelIds } from "./subtree";
import { type TextMeasurer } from "./metrics";

const at = (doc: MapDocument, id: string) => [doc.nodes[id].position.dx, doc.nodes[id].position.dy];

// Root {100, 38} at (150, 300) with two "New Topic" children {103.6, 31}.
const twoChildren = deepFreeze(buildDocument({ root: ["a", "b"] }));

describe("layoutDocument places the root's tree", () => {
  it.each([
    { layout: 0, a: [350, 259.5], b: [350, 340.5] },
    { layout: 1, a: [-50, 259.5], b: [-50, 340.5] },
    { layout: 2, a: [-1.7999999999999972, 354.5], b: [301.8, 354.5] },
    { layout: 3, a: [-1.7999999999999972, 245.5], b: [301.8, 245.5] },
  ])("layout $layout", ({ layout, a, b }) => {
    const out = layoutDocument(twoChildren, layout, null);
    expect(at(out, "a")).toEqual(a);
    expect(at(out, "b")).toEqual(b);
    expect(at(out, "root")).toEqual([150, 300]);
    expect(out.layout).toBe(layout);
  });

  it("stacks subtrees by their extents and centres each parent on its band", () => {
    const doc = deepFreeze(buildDocument({ root: ["a", "b"], a: ["a1", "a2", "a3"] }));
    const out = layoutDocument(doc, 0, null);
    // a's band: 3 × 31 + 2 × 50 = 193; the root's: 193 + 31 + 50 = 274, from 163 to 437.
    expect(at(out, "a")).toEqual([350, 259.5]);
    expect(at(out, "b")).toEqual([350, 421.5]);
    expect([at(out, "a1"), at(out, "a2"), at(out, "a3")]).toEqual([[550, 178.5], [550, 259.5], [550, 340.5]]);
  });

  it.each([
    { layout: 0, expected: [350, 300] },
    { layout: 2, expected: [150, 354.5] },
    { layout: 4, expected: [350, 300] },
  ])("puts a single child level with its parent in layout $layout", ({ layout, expected }) => {
    const out = layoutDocument(buildDocument({ root: ["a"] }), layout, null);
    expect(at(out, "a")).toEqual(expected);
  });

  it("lets a wide parent push its children out past the spacing", () => {
    const doc = buildDocument({ root: ["a"] }, { root: { text: "x".repeat(60) }, a: { text: "" } }, { nodeSpacingH: 100 });
    expect(at(layoutDocument(doc, 0, null), "a")).toEqual([150 + 160 + 35 + 40, 300]);
  });

  it("places a collapsed topic but leaves its hidden descendants", () => {
    const doc = deepFreeze(
      buildDocument({ root: ["a"], a: ["a1"] }, { a: { isCollapsed: true }, a1: { position: { dx: 7, dy: 8 } } }),
    );
    const out = layoutDocument(doc, 0, null);
    expect(at(out, "a")).toEqual([350, 300]);
    expect(at(out, "a1")).toEqual([7, 8]);
  });

  it("spaces a child id that names no topic as an empty band", () => {
    const doc = withoutTopic(buildDocument({ root: ["a", "ghost", "b"] }), "ghost");
    const out = layoutDocument(doc, 0, null);
    // Extents 31, 0, 31 and two gaps: 162 from 219.
    expect([at(out, "a"), at(out, "b")]).toEqual([[350, 234.5], [350, 365.5]]);
  });
});

describe("radial layout", () => {
  it("puts the root's children on a circle, clockwise from the right", () => {
    const doc = deepFreeze(buildDocument({ root: ["a", "b", "c", "d"] }));
    const out = layoutDocument(doc, 4, null);
    const expected = { a: [350, 300], b: [150, 500], c: [-50, 300], d: [150, 100] };
    for (const [id, [x, y]] of Object.entries(expected)) {
      expect(out.nodes[id].position.dx).toBeCloseTo(x, 9);
      expect(out.nodes[id].position.dy).toBeCloseTo(y, 9);
    }
  });

  it("uses a radius of at least 180 and ignores the root's collapsed flag", () => {
    const doc = buildDocument({ root: ["a"] }, { root: { isCollapsed: true } }, { nodeSpacingH: 100 });
    expect(at(layoutDocument(doc, 4, null), "a")).toEqual([330, 300]);
  });

  it("moves only the root's children when switching from a tree layout", () => {
    const tree = layoutDocument(buildDocument({ root: ["a"], a: ["a1", "a2"] }), 0, null);
    const out = layoutDocument(tree, 4, null);
    expect(at(out, "a")).toEqual([350, 300]);
    expect([at(out, "a1"), at(out, "a2")]).toEqual([at(tree, "a1"), at(tree, "a2")]);
  });
});

describe("what layout leaves alone", () => {
  const withFloating = deepFreeze(
    buildDocument(
      { root: ["a"], f: ["f1"] },
      {
        f: { parentId: null, position: { dx: 900, dy: 900 } },
        f1: { position: { dx: 950, dy: 990 } },
        orphan: { id: "orphan", text: "o", color: 0, position: { dx: 1, dy: 2 }, parentId: "gone", childIds: [] },
      },
    ),
  );

  it.each([0, 1, 2, 3, 4])("floating topics and their subtrees in layout %i", (layout) => {
    const out = layoutDocument(withFloating, layout, null);
    expect([at(out, "f"), at(out, "f1"), at(out, "orphan")]).toEqual([[900, 900], [950, 990], [1, 2]]);
    expect(out.nodes.f).toBe(withFloating.nodes.f);
  });

  it("a root without children: only the layout changes", () => {
    const doc = deepFreeze(createDocument());
    expect(layoutDocument(doc, 2, null)).toEqual({ ...doc, layout: 2 });
  });

  it("a document without its root comes back as it is", () => {
    const doc = deepFreeze({ ...createDocument(), rootId: "missing", layout: 1 });
    expect(layoutDocument(doc, 3, null)).toBe(doc);
    const empty = deepFreeze({ ...createDocument(), nodes: {} });
    expect(layoutDocument(empty, 0, null)).toBe(empty);
  });

  it.each([
    { name: "5", layout: 5 },
    { name: "-1", layout: -1 },
    { name: "1.5", layout: 1.5 },
    { name: "NaN", layout: NaN },
  ])("a layout id of $name moves nothing but is stored", ({ layout }) => {
    const laid = layoutDocument(twoChildren, 0, null);
    const out = layoutDocument(laid, layout, null);
    expect(out.nodes).toBe(laid.nodes);
    expect(out.layout).toBe(layout);
  });

  it("an absent layout stays absent", () => {
    const { layout: _absent, ...doc } = twoChildren;
    const out = layoutDocument(doc as MapDocument, (doc as MapDocument).layout, null);
    expect("layout" in out).toBe(false);
    expect(out.nodes).toBe(twoChildren.nodes);
  });

  it("copies what moves, keeps unknown fields, and shares topics that stay", () => {
    const doc = deepFreeze(
      buildDocument({ root: ["a"] }, { a: { futureField: [1], position: { dx: 0, dy: 0, z: 3 } as MapNode["position"] } }),
    );
    const out = layoutDocument(doc, 0, null);
    expect(out.nodes.a).toEqual({ ...doc.nodes.a, position: { dx: 350, dy: 300, z: 3 } });
    expect(out.nodes.root).toBe(doc.nodes.root);
    expect(Object.keys(out.nodes)).toEqual(Object.keys(doc.nodes));
  });

  it.each([
    { name: "a sound tree", extra: {} as Record<string, Partial<MapNode>> },
    { name: "a tree that also lists a1 under b", extra: { b: { childIds: ["b1", "b2", "a1"] } } as Record<string, Partial<MapNode>> },
  ])("measures each placed topic once per run, without the icon: $name", ({ extra }) => {
    const fonts: string[] = [];
    const measurer: TextMeasurer = { measure: (text, font) => (fonts.push(font), text === "wide" ? 300 : 10) };
    const doc = buildDocument({ root: ["a", "b"], a: ["a1"], b: ["b1", "b2"] }, { a: { text: "wide", icon: "★" }, ...extra });
    const out = layoutDocument(doc, 0, measurer);
    expect(fonts.length).toBe(6);
    // a is 320 wide (300 + 28, clamped), not widened by its icon: 160 + 35 + 40 past it.
    expect(at(out, "a1")[0] - at(out, "a")[0]).toBe(235);
  });

  it("measures again only the root and the topics whose look changed since an earlier run", () => {
    const measured: string[] = [];
    const measurer: TextMeasurer = { measure: (text) => (measured.push(text), text === "wide" ? 300 : 10) };
    const first = layoutDocument(buildDocument({ root: ["a", "b"], a: ["a1"] }), 0, measurer);
    expect(measured.length).toBe(4);
    measured.length = 0;
    // Every topic but the root was copied to a new place by the first run; only a is renamed.
    const renamed = { ...first, nodes: { ...first.nodes, a: { ...first.nodes.a, text: "wide" } } };
    const out = layoutDocument(renamed, 0, measurer);
    expect(measured).toEqual([first.nodes.root.text, "wide"]);
    expect(at(out, "a1")[0] - at(out, "a")[0]).toBe(235);
  });
});

describe("documents from broken files", () => {
  const build = (nodes: Record<string, unknown>, extra: Partial<MapDocument> = {}) =>
    deepFreeze({ ...createDocument(), ...extra, nodes: nodes as Record<string, MapNode> });
  const topic = (id: string, childIds: unknown, more: Record<string, unknown> = {}) => ({
    id, text: "New Topic", color: 0, position: { dx: 0, dy: 0 }, parentId: null, childIds, fontSize: 14, ...more,
  });

  it("places a topic listed under two parents once, under the first parent reached", () => {
    const doc = build({ root: topic("root", ["p", "q"], { position: { dx: 0, dy: 0 } }), p: topic("p", ["s"]), q: topic("q", ["s"]), s: topic("s", []) });
    const out = layoutDocument(doc, 0, null);
    expect(at(out, "s")).toEqual([at(out, "p")[0] + 200, at(out, "p")[1]]);
  });

  it.each([
    { name: "a cycle below the root", nodes: { root: topic("root", ["a"]), a: topic("a", ["b"]), b: topic("b", ["a"]) } },
    { name: "the root listed as its own descendant", nodes: { root: topic("root", ["a"]), a: topic("a", ["root"]) } },
    { name: "a cycle through the root", nodes: { root: topic("root", ["a"], { parentId: "a" }), a: topic("a", ["root"], { parentId: "root" }) } },
    { name: "a child listed twice", nodes: { root: topic("root", ["a", "a"]), a: topic("a", ["b"], { parentId: "root" }), b: topic("b", [], { parentId: "a" }) } },
    { name: "missing child lists, texts and positions", nodes: { root: { id: "root", childIds: ["a"] }, a: { id: "a" } } },
    { name: "child lists that are not lists", nodes: { root: topic("root", "a"), a: topic("a", { x: 1 }) } },
    { name: "entries that are not records", nodes: { root: topic("root", ["a", "b", "c"]), a: null, b: 3, c: ["x"] } },
    { name: "inherited names as ids", nodes: { root: topic("root", ["constructor", "__proto__"]) } },
    { name: "garbage sizes and flags", nodes: { root: topic("root", ["a"], { fontSize: "big", text: 5 }), a: topic("a", [], { imageData: "x", imageWidth: NaN, isCollapsed: "yes" }) } },
  ])("$name: never throws, places everything reached at finite positions", ({ nodes }) => {
    const doc = build(nodes);
    for (const layout of [0, 1, 2, 3, 4]) {
      const out = layoutDocument(doc, layout, null);
      for (const id of Object.keys(out.nodes)) {
        const node = out.nodes[id] as MapNode | null;
        if (node?.position?.dx !== undefined) expect(Number.isFinite(node.position.dx + node.position.dy)).toBe(true);
      }
    }
  });

  it("puts a root without a position at (0, 0) and uses default spacing when the file has none", () => {
    const doc = build({ root: { id: "root", text: "", childIds: ["a"] }, a: topic("a", []) }, { nodeSpacingH: undefined } as never);
    const out = layoutDocument(doc, 0, null);
    expect(at(out, "root")).toEqual([0, 0]);
    expect(at(out, "a")).toEqual([200, 0]);
  });

  it("lays out a chain far deeper than the call stack", () => {
    const nodes: Record<string, MapNode> = {};
    const depth = 30_000;
    for (let i = 0; i < depth; i++) {
      const id = i === 0 ? "root" : `n${i}`;
      nodes[id] = topic(id, i + 1 < depth ? [`n${i + 1}`] : [], { parentId: i === 0 ? null : i === 1 ? "root" : `n${i - 1}` }) as MapNode;
    }
    const out = layoutDocument({ ...createDocument(), nodes }, 0, null);
    expect(at(out, `n${depth - 1}`)).toEqual([200 * (depth - 1), 0]);
  });

  // Random documents over a small pool of ids, so that cycles, second parents, dangling ids and
  // missing or wrong-typed fields all turn up.
  const ids = ["root", "a", "b", "c", "d", "e", "constructor"];
  const anyValue = fc.oneof(fc.constant(undefined), fc.constant(null), fc.integer(), fc.double(), fc.string(), fc.boolean());
  const brokenTopic = fc.record(
    {
      id: fc.oneof(fc.constantFrom(...ids), anyValue),
      text: fc.oneof(fc.string(), anyValue),
      position: fc.oneof(fc.record({ dx: fc.oneof(fc.double(), anyValue), dy: fc.double() }), anyValue),
      parentId: fc.oneof(fc.constantFrom(...ids), anyValue),
      childIds: fc.oneof(fc.array(fc.oneof(fc.constantFrom(...ids, "ghost"), anyValue), { maxLength: 5 }), anyValue),
      isCollapsed: anyValue,
      fontSize: anyValue,
      imageData: fc.oneof(fc.constant("data:,"), anyValue),
      imageWidth: anyValue,
      icon: anyValue,
    },
    { requiredKeys: [] },
  );
  const brokenDoc = fc.record({
    rootId: fc.oneof(fc.constantFrom(...ids), anyValue),
    nodeSpacingH: fc.oneof(fc.double(), anyValue),
    nodeSpacingV: fc.oneof(fc.double(), anyValue),
    nodes: fc.oneof(fc.dictionary(fc.constantFrom(...ids), fc.oneof(brokenTopic, anyValue)), anyValue),
  });

  it("never throws or hangs on random broken documents, and the helpers neither", () => {
    fc.assert(
      fc.property(brokenDoc, fc.integer({ min: -1, max: 5 }), (fields, layout) => {
        const doc = deepFreeze({ ...createDocument(), ...fields } as unknown as MapDocument);
        const out = layoutDocument(doc, layout, null);
        expect(out.layout === layout || out === doc).toBe(true);
        for (const id of ids) {
          subtreeIds(doc, id);
          cloneSubtree(doc, id);
          isAncestor(doc, "root", id);
        }
        topLevelIds(doc, ids);
      }),
      { numRuns: 400 },
    );
  });
});

describe("copyRecord", () => {
  it.each([false, true])("copies by spreading %s: the same members in the same order, a member named __proto__ too", (spreading) => {
    const topic = (id: string) => ({ ...createDocument().nodes.root, id });
    const source: Record<string, MapNode> = {};
    for (const id of ["b", "a", "10", "2", "constructor"]) source[id] = topic(id);
    Object.defineProperty(source, "__proto__", { value: topic("__proto__"), writable: true, enumerable: true, configurable: true });
    copyRecordsBySpreading(spreading);
    try {
      const copy = copyRecord(source);
      expect(copy).not.toBe(source);
      expect(Object.getPrototypeOf(copy)).toBe(Object.prototype);
      expect(Object.keys(copy)).toEqual(Object.keys(source));
      expect(recordKeys(copy)).toEqual(Object.keys(source));
      for (const id of Object.keys(source)) expect(Object.getOwnPropertyDescriptor(copy, id)?.value).toBe(source[id]);
    } finally {
      copyRecordsBySpreading(false);
    }
  });
});

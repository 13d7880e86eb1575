// Random and damaged documents and texts pushed through read → normalise → layout → write.
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { layoutDocument } from "./layout";
import { createDocument, type MapDocument, type MapNode, type Relationship } from "./model";
import { readNativeDocument, writeNativeDocument } from "./nativeFormat";
import { normalizeLoadedDocument, repairDocument } from "./normalize";
import { markdownText, opmlText, outlineText, readMarkdownDocument } from "./textFormats";

const text = fc.oneof(
  fc.string(),
  fc.string({ unit: "binary" }),
  fc.constantFrom("", "---", "a---b", "----", "メインテーマ", "🍵✈️👨‍👩‍👧", "two\nlines", "nodeloom: x", "\r\n", "\u2028"),
);
const coordinate = fc.double({ noNaN: true, noDefaultInfinity: true }).map((n) => (n === 0 ? 0 : n));
// Coordinates that loading keeps as they are (the root's range is the narrower one).
const saneCoordinate = fc.double({ min: -1e9, max: 1e9, noNaN: true }).map((n) => (n === 0 ? 0 : n));
// Unknown members under names the model never uses.
const unknownMembers = fc.dictionary(
  fc.string().map((k) => "x" + k),
  fc.jsonValue().map((v) => JSON.parse(JSON.stringify(v)) as unknown),
  { maxKeys: 2 },
);
const optionalFields = fc.record(
  {
    isCollapsed: fc.boolean(),
    note: fc.option(text),
    icon: fc.option(fc.constantFrom("🎉", "⭐")),
    fontSize: fc.integer({ min: 10, max: 28 }),
    imageData: fc.constant("data:image/png;base64,iVBORw0KGgo="),
    imageWidth: fc.integer({ min: 1, max: 200 }),
    imageHeight: fc.integer({ min: 1, max: 200 }),
  },
  { requiredKeys: [] },
);

/** A document that holds every invariant: a root tree, floating branches, cross-links. */
const documentWith = (coordinate: fc.Arbitrary<number>): fc.Arbitrary<MapDocument> => fc
  .record({
    parents: fc.array(fc.double({ min: -0.3, max: 1, noNaN: true }), { maxLength: 25 }),
    texts: fc.array(text, { minLength: 26, maxLength: 26 }),
    positions: fc.array(fc.tuple(coordinate, coordinate), { minLength: 26, maxLength: 26 }),
    extras: fc.array(fc.tuple(optionalFields, unknownMembers), { minLength: 26, maxLength: 26 }),
    links: fc.array(fc.tuple(fc.nat(), fc.nat()), { maxLength: 6 }),
    layout: fc.integer({ min: -1, max: 5 }),
    fileName: text,
    documentExtras: unknownMembers,
  })
  .map(({ parents, texts, positions, extras, links, layout, fileName, documentExtras }) => {
    const base = createDocument();
    const ids = ["root", ...parents.map((_, i) => `n_${i}_${i % 1000}`)];
    const nodes: Record<string, MapNode> = {};
    ids.forEach((id, i) => {
      // A negative draw makes a floating topic; otherwise the parent is an earlier topic.
      const parentId = i === 0 || parents[i - 1] < 0 ? null : ids[Math.floor(parents[i - 1] * i * 0.999)];
      const [dx, dy] = positions[i];
      const [optional, unknown] = extras[i];
      nodes[id] = { ...unknown, ...optional, id, text: texts[i], color: 4278190080 + i, position: { dx, dy }, parentId, childIds: [] };
      if (parentId !== null) nodes[parentId].childIds.push(id);
    });
    nodes.root = { ...base.nodes.root, ...nodes.root, parentId: null };
    const pairs = new Set<string>();
    const relationships: Relationship[] = [];
    for (const [a, b] of links) {
      const fromId = ids[a % ids.length];
      const toId = ids[b % ids.length];
      if (pairs.has(fromId + "->" + toId)) continue;
      pairs.add(fromId + "->" + toId);
      relationships.push({ id: `n_9_${relationships.length}`, fromId, toId, color: 4286340287, label: null });
    }
    return { ...documentExtras, ...base, layout, fileName, nodes, relationships };
  });
const validDocument = documentWith(coordinate);
/** A valid document whose positions are all within the ranges loading keeps. */
const saneDocument = documentWith(saneCoordinate);

/** Checks the tree invariants a loaded document must hold, plus finite positions. */
function expectSoundTree(doc: MapDocument): void {
  const ids = Object.keys(doc.nodes);
  for (const id of ids) {
    const node = doc.nodes[id];
    expect(node.id).toBe(id);
    expect(typeof node.text).toBe("string");
    expect(Number.isFinite(node.color)).toBe(true);
    expect(Number.isFinite(node.position.dx) && Number.isFinite(node.position.dy)).toBe(true);
    expect(new Set(node.childIds).size).toBe(node.childIds.length);
    for (const child of node.childIds) expect(doc.nodes[child]?.parentId).toBe(id);
    if (node.parentId !== null) expect(doc.nodes[node.parentId].childIds).toContain(id);
    // Walking up must end within as many steps as there are topics.
    let steps = 0;
    for (let up = node.parentId; up !== null; up = doc.nodes[up].parentId) expect(++steps).toBeLessThanOrEqual(ids.length);
  }
  if (Object.hasOwn(doc.nodes, doc.rootId)) expect(doc.nodes[doc.rootId].parentId).toBeNull();
  expect(Array.isArray(doc.relationships)).toBe(true);
}

/** Everything a loaded document goes through afterwards; must not throw. */
function exercise(doc: MapDocument): void {
  for (const layout of [0, 1, 2, 3, 4]) expectSoundTree(layoutDocument(doc, layout));
  expect(readNativeDocument(writeNativeDocument(doc))).toEqual(doc);
  expect(readMarkdownDocument(markdownText(doc))).toEqual(doc);
  outlineText(doc);
  if (Object.hasOwn(doc.nodes, doc.rootId)) opmlText(doc);
}

const INFINITY = "<infinity>";
const damage = fc.record({
  kind: fc.constantFrom("delete", "set", "list", "parent", "replace", "root", "document"),
  topic: fc.nat(),
  other: fc.nat(),
  field: fc.constantFrom(
    "id", "text", "color", "position", "parentId", "childIds", "imageWidth", "imageHeight", "fontSize", "borderWidth",
    "relationships", "nodeSpacingH", "nodeSpacingV", "lineWidth", "layout",
  ),
  value: fc.oneof(
    fc.jsonValue(),
    // Numbers past every range; INFINITY is written as the literal 1e999, which parses as Infinity.
    fc.constantFrom(1e308, -1e308, 1e21, -2e9, 5e-324, INFINITY, { dx: 1e308, dy: INFINITY }, { dx: -1e16, dy: 2e9 }),
  ),
});

/** Turns the INFINITY marker of a damaged value into a number literal beyond double range. */
function withHugeLiterals(value: unknown): string {
  return JSON.stringify(value).replaceAll(`"${INFINITY}"`, "1e999");
}

type Damage = typeof damage extends fc.Arbitrary<infer T> ? T : never;

function applyDamage(value: Record<string, unknown>, damages: Damage[]): void {
  const nodes = value.nodes as Record<string, Record<string, unknown>>;
  // The constant damage values are shared between runs: each use takes its own copy, or a later
  // damage would change the constant itself and build a cycle no file can hold.
  for (const shared of damages) {
    const d = { ...shared, value: structuredClone(shared.value) };
    const ids = Object.keys(nodes);
    if (ids.length === 0) return;
    const id = ids[d.topic % ids.length];
    const other = ids[d.other % ids.length];
    const node = nodes[id];
    const isRecord = typeof node === "object" && node !== null && !Array.isArray(node);
    if (d.kind === "delete" && isRecord) delete node[d.field];
    else if (d.kind === "set" && isRecord) node[d.field] = d.value;
    else if (d.kind === "list" && isRecord) node.childIds = [...(Array.isArray(node.childIds) ? node.childIds : []), other];
    else if (d.kind === "parent" && isRecord) node.parentId = other;
    else if (d.kind === "replace") nodes[id] = d.value as Record<string, unknown>;
    else if (d.kind === "root") value.rootId = d.value === null ? other : d.value;
    else if (d.kind === "document" && d.field !== "id") value[d.field] = d.value;
  }
}

describe("round trips of valid documents", { timeout: 30_000 }, () => {
  it("native text reads back to the same document and the same text", () => {
    fc.assert(
      fc.property(validDocument, (doc) => {
        const written = writeNativeDocument(doc);
        const read = readNativeDocument(written);
        expect(read).toEqual(doc);
        expect(writeNativeDocument(read)).toBe(written);
      }),
    );
  });

  it("a Markdown export reads back to the same document", () => {
    fc.assert(
      fc.property(validDocument, (doc) => {
        expect(readMarkdownDocument(markdownText(doc))).toEqual(doc);
      }),
    );
  });

  it("normalisation changes nothing in a valid document but the positions layout computes", () => {
    fc.assert(
      fc.property(saneDocument, (doc) => {
        // Sound topics are shared, not copied.
        expect(repairDocument(doc).nodes).toBe(doc.nodes);
        const loaded = normalizeLoadedDocument(readNativeDocument(writeNativeDocument(doc)));
        expect(loaded).toEqual(layoutDocument(doc, doc.layout));
        exercise(loaded);
      }),
    );
  });
});

describe("damaged documents and texts", { timeout: 30_000 }, () => {
  it("a damaged document loads with every topic kept and a sound tree", () => {
    fc.assert(
      fc.property(validDocument, fc.array(damage, { minLength: 1, maxLength: 8 }), (doc, damages) => {
        const value = JSON.parse(writeNativeDocument(doc)) as Record<string, unknown>;
        applyDamage(value, damages);
        const read = readNativeDocument(withHugeLiterals(value));
        const topics = Object.entries(read.nodes as Record<string, unknown>)
          .filter(([, n]) => typeof n === "object" && n !== null && !Array.isArray(n))
          .map(([id]) => id);
        const loaded = normalizeLoadedDocument(read);
        expect(Object.keys(loaded.nodes)).toEqual(topics);
        expectSoundTree(loaded);
        exercise(loaded);
      }),
    );
  });

  // Numbers past every range (INFINITY becomes the literal 1e999) put into the fields layout reads.
  const hugeNumber = fc.constantFrom(1e308, -1e308, 1.7976931348623157e308, 1e21, -2e9, -1e16, 5e-324, INFINITY);
  const hugeNumbers = fc.record({
    document: fc.dictionary(fc.constantFrom("nodeSpacingH", "nodeSpacingV", "lineWidth"), hugeNumber, { maxKeys: 3 }),
    topics: fc.array(fc.tuple(fc.nat(), fc.constantFrom("fontSize", "borderWidth", "imageWidth", "imageHeight", "dx", "dy"), hugeNumber), { maxLength: 6 }),
  });

  it("loading a saved document again changes nothing, whatever the damage and however large the numbers", () => {
    fc.assert(
      fc.property(validDocument, hugeNumbers, fc.array(damage, { maxLength: 4 }), (doc, huge, damages) => {
        const value = JSON.parse(writeNativeDocument(doc)) as Record<string, unknown>;
        Object.assign(value, huge.document);
        const topics = Object.values(value.nodes as Record<string, Record<string, unknown> & { position: object }>);
        for (const [i, field, number] of huge.topics) {
          const topic = topics[i % topics.length];
          if (field === "dx" || field === "dy") topic.position = { ...topic.position, [field]: number };
          else topic[field] = number;
        }
        applyDamage(value, damages);
        const loaded = normalizeLoadedDocument(readNativeDocument(withHugeLiterals(value)));
        for (const layout of [0, 1, 2, 3, 4]) expectSoundTree(layoutDocument(loaded, layout));
        const saved = writeNativeDocument(loaded);
        expect(writeNativeDocument(normalizeLoadedDocument(readNativeDocument(saved)))).toBe(saved);
      }),
    );
  });

  // Few ids and loose fields, so that cycles, second parents and self-links are common.
  const pool = fc.constantFrom("root", "a", "b", "c", "d");
  const looseTopic = fc.oneof(
    fc.record(
      {
        id: fc.oneof(pool, fc.jsonValue()),
        text: fc.oneof(text, fc.jsonValue()),
        parentId: fc.oneof(pool, fc.constant(null), fc.jsonValue()),
        childIds: fc.oneof(fc.array(fc.oneof(pool, fc.jsonValue()), { maxLength: 5 }), fc.jsonValue()),
        position: fc.oneof(fc.record({ dx: coordinate, dy: fc.jsonValue() }), fc.jsonValue()),
        isCollapsed: fc.boolean(),
      },
      { requiredKeys: [] },
    ),
    fc.jsonValue(),
  );
  const looseDocument = fc.record(
    {
      rootId: fc.oneof(pool, fc.jsonValue()),
      layout: fc.integer({ min: -1, max: 5 }),
      nodeSpacingH: fc.oneof(fc.integer({ min: 0, max: 400 }), fc.jsonValue()),
      nodes: fc.dictionary(pool, looseTopic, { minKeys: 1 }),
      relationships: fc.oneof(fc.array(fc.jsonValue(), { maxLength: 3 }), fc.jsonValue()),
    },
    { requiredKeys: ["nodes"] },
  );

  it("a loosely built document never throws or hangs and comes out sound", () => {
    fc.assert(
      fc.property(looseDocument, (value) => {
        const loaded = normalizeLoadedDocument(readNativeDocument(JSON.stringify(value)));
        expectSoundTree(loaded);
        exercise(loaded);
        expect(normalizeLoadedDocument(loaded)).toEqual(layoutDocument(loaded, loaded.layout));
      }),
      { numRuns: 300 },
    );
  });

  it("any text either reads as a document or fails with Invalid file or a syntax error", () => {
    const anyText = fc.oneof(
      fc.string(),
      fc.json(),
      fc.jsonValue().map((v) => `---\nnodeloom: ${JSON.stringify(v)}\n---`),
      fc.tuple(fc.string(), looseDocument, fc.string()).map(([a, d, b]) => `${a}---\n nodeloom: ${JSON.stringify(d)}\r\n---${b}`),
    );
    fc.assert(
      fc.property(anyText, (input) => {
        for (const reader of [readNativeDocument, readMarkdownDocument]) {
          let doc: MapDocument;
          try {
            doc = reader(input);
          } catch (error) {
            expect(error instanceof SyntaxError || (error as Error).message === "Invalid file").toBe(true);
            continue;
          }
          const loaded = normalizeLoadedDocument(doc);
          expectSoundTree(loaded);
          exercise(loaded);
        }
      }),
      { numRuns: 300 },
    );
  });
});

import { describe, expect, it } from "vitest";
import { buildDocument, deepFreeze } from "./fixtures";
import { argbToCss, createDocument, type MapDocument } from "./model";
import { childIdsOf, getNode, parentIdOf } from "./access";
import { newId } from "./ids";

describe("createDocument", () => {
  it("holds only the root, unlaid-out, with the default map values in order", () => {
    const doc = createDocument();
    expect(doc).toEqual({
      version: 1,
      fileName: "",
      rootId: "root",
      layout: 0,
      edgeStyle: 0,
      lineWidth: 2.5,
      nodeSpacingH: 200,
      nodeSpacingV: 50,
      nodes: {
        root: {
          id: "root",
          text: "メインテーマ",
          color: 4278221567,
          position: { dx: 150, dy: 300 },
          parentId: null,
          childIds: [],
          isCollapsed: false,
          fontSize: 16,
          fontFamily: "default",
          borderWidth: 1.5,
          hasShadow: true,
        },
      },
      relationships: [],
    });
    expect(Object.keys(doc)).toEqual([
      "version", "fileName", "rootId", "layout", "edgeStyle", "lineWidth",
      "nodeSpacingH", "nodeSpacingV", "nodes", "relationships",
    ]);
    expect(Object.keys(doc.nodes.root)).not.toContain("shape");
  });

  it("takes the root colour, layout and edge style from the settings", () => {
    const doc = createDocument(4294901760, 4, 2);
    expect([doc.nodes.root.color, doc.layout, doc.edgeStyle]).toEqual([4294901760, 4, 2]);
  });
});

describe("argbToCss", () => {
  it.each([
    { input: 4278221567, expected: "#007aff" },
    { input: 4286340287, expected: "#7c5cbf" },
    { input: 0, expected: "#000000" },
    { input: 0x00ff0000, expected: "#ff0000" }, // alpha never reaches the output
    { input: 4294967295, expected: "#ffffff" },
    { input: 0xff00000a, expected: "#00000a" },
  ])("$input → $expected", ({ input, expected }) => {
    expect(argbToCss(input)).toBe(expected);
  });
});

describe("newId", () => {
  const clock = () => 1718000000000;
  const sequence = (...values: number[]) => {
    let i = 0;
    return () => values[Math.min(i++, values.length - 1)];
  };

  it("has the form n_<millis>_<0-999>", () => {
    expect(newId(createDocument())).toMatch(/^n_\d{13}_(0|[1-9]\d{0,2})$/);
    expect(newId(null, undefined, { now: clock, random: () => 0.042 })).toBe("n_1718000000000_42");
  });

  it("draws again past topic keys, relationship ids and ids issued in the same operation", () => {
    const doc = buildDocument({ root: ["n_1718000000000_1"] });
    const withRel: MapDocument = {
      ...doc,
      relationships: [{ id: "n_1718000000000_2", fromId: "root", toId: "root", label: null }],
    };
    const issued = new Set(["n_1718000000000_3"]);
    const random = sequence(0.001, 0.002, 0.003, 0.004);
    expect(newId(withRel, issued, { now: clock, random })).toBe("n_1718000000000_4");
    expect(issued.has("n_1718000000000_4")).toBe(true);
  });

  it("gives a thousand distinct ids within one millisecond and moves on when all are taken", () => {
    const issued = new Set<string>();
    for (let i = 0; i < 1001; i++) newId(null, issued, { now: clock });
    expect(issued.size).toBe(1001);
    expect([...issued].some((id) => id.startsWith("n_1718000000001_"))).toBe(true);
  });
});

describe("accessors on broken documents", () => {
  const broken = deepFreeze({
    ...createDocument(),
    nodes: { root: { id: "root" }, list: [1], text: "x", nil: null },
  } as unknown as MapDocument);

  it.each([
    { name: "a record", id: "root", found: true },
    { name: "an inherited member", id: "constructor", found: false },
    { name: "a list", id: "list", found: false },
    { name: "a string", id: "text", found: false },
    { name: "null", id: "nil", found: false },
    { name: "a non-string id", id: 5, found: false },
  ])("getNode on $name: $found", ({ id, found }) => {
    expect(getNode(broken, id) !== undefined).toBe(found);
  });

  it("reads missing child lists and parents as none", () => {
    const node = getNode(broken, "root");
    expect(childIdsOf(node)).toEqual([]);
    expect(parentIdOf(node)).toBeNull();
    expect(parentIdOf({ ...node!, parentId: "" })).toBeNull();
  });

  it("finds nothing when nodes is not a record", () => {
    const doc = { ...createDocument(), nodes: "oops" } as unknown as MapDocument;
    expect(getNode(doc, "root")).toBeUndefined();
  });
});

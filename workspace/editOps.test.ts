import { describe, expect, it } from "vitest";
import { createDriver, deepFreeze } from "./testDriver";
import { createDocument, type MapDocument, type MapNode } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { pictureBox } from "../core/operations/picture";

// root ─ a ─ a1
//      ├ b ─ b1, b2
//      └ c
// f (floating) ─ f1
// cross-links a1→c, c→b1, f→root
function fixture(): MapDocument {
  const base = createDocument();
  const node = (id: string, parentId: string | null, childIds: string[] = [], extra: Partial<MapNode> = {}): MapNode => ({
    id, text: id, color: 1, position: { dx: 0, dy: 0 }, parentId, childIds, ...extra,
  });
  const nodes: Record<string, MapNode> = {
    root: { ...base.nodes.root, childIds: ["a", "b", "c"] },
    a: node("a", "root", ["a1"], { shape: "ellipse" }),
    a1: node("a1", "a"),
    b: node("b", "root", ["b1", "b2"]),
    b1: node("b1", "b"),
    b2: node("b2", "b"),
    c: node("c", "root"),
    f: node("f", null, ["f1"], { position: { dx: 900, dy: 900 } }),
    f1: node("f1", "f", [], { position: { dx: 950, dy: 900 } }),
  };
  const rel = (id: string, fromId: string, toId: string) => ({ id, fromId, toId, color: 4286340287, label: null });
  return deepFreeze({ ...base, nodes, relationships: [rel("r1", "a1", "c"), rel("r2", "c", "b1"), rel("r3", "f", "root")] });
}

describe("addChild and addSibling", () => {
  it("build a child then a sibling after it, both in the root's colour", () => {
    const d = createDriver();
    d.select("root").addChild().addSibling();
    expect(d.node("root").childIds).toEqual(["n_1", "n_2"]);
    expect(d.state.selection).toEqual(["n_2"]);
    expect(d.state.primarySelection).toBe("n_2");
    for (const id of ["n_1", "n_2"]) {
      expect(d.node(id)).toMatchObject({ text: "New Topic", color: 4278221567, parentId: "root", shape: "rounded-rectangle", isCollapsed: false, fontSize: 14 });
    }
    // Members of an editor-made topic, in the order the file writes them.
    expect(Object.keys(d.node("n_1"))).toEqual(["id", "text", "color", "position", "parentId", "childIds", "isCollapsed", "fontSize", "fontFamily", "borderWidth", "hasShadow", "shape"]);
    expect(d.state.undoStack).toHaveLength(2);
  });

  it("take the new topic text from the interface language", () => {
    const d = createDriver(createDocument(), { locale: "ja" });
    d.select("root").addChild();
    expect(d.node("n_1").text).toBe("新しいトピック");
  });

  it("insert a sibling directly after the selected topic, with its shape", () => {
    const d = createDriver(fixture());
    d.select("a").addSibling();
    expect(d.node("root").childIds).toEqual(["a", "n_1", "b", "c"]);
    expect(d.node("n_1")).toMatchObject({ shape: "ellipse", color: 4278221567 });
  });

  it("under a collapsed parent keep it collapsed and leave the hidden child at parent + (200, 0)", () => {
    const d = createDriver(fixture());
    d.updateNode("b", { isCollapsed: true });
    const { dx, dy } = d.node("b").position;
    d.select("b").addChild();
    expect(d.node("b").isCollapsed).toBe(true);
    expect(d.node("n_1").position).toEqual({ dx: dx + 200, dy });
    expect(d.state.primarySelection).toBe("n_1");
  });

  it.each([
    { name: "addChild with nothing selected", select: [], primary: null, op: "addChild" },
    { name: "addChild on a vanished topic", select: ["gone"], primary: "gone", op: "addChild" },
    { name: "addSibling on the root", select: ["root"], primary: "root", op: "addSibling" },
    { name: "addSibling on a floating topic", select: ["f"], primary: "f", op: "addSibling" },
  ] as const)("$name does nothing", ({ select, primary, op }) => {
    const d = createDriver(fixture());
    d.select(select, primary);
    const state = d.state;
    d[op]();
    expect(d.state).toBe(state);
  });
});

describe("deleteNode", () => {
  it.each([
    { name: "the middle of three siblings selects the next", select: ["b"], primary: "b", selected: "c" },
    { name: "the last sibling selects the new last", select: ["c"], primary: "c", selected: "b" },
    { name: "an only child selects its parent", select: ["a1"], primary: "a1", selected: "a" },
    { name: "a floating topic selects the root", select: ["f"], primary: "f", selected: "root" },
    { name: "a marquee selection without primary", select: ["b1", "b2"], primary: null, selected: "b" },
    { name: "a topic with its descendant removes the subtree once", select: ["b1", "b"], primary: "b1", selected: "c" },
    { name: "the root and another topic deletes the other", select: ["root", "c"], primary: "root", selected: "b" },
  ])("$name", ({ select, primary, selected }) => {
    const d = createDriver(fixture());
    d.select(select, primary).deleteNode();
    expect(d.state.selection).toEqual([selected]);
    expect(d.state.primarySelection).toBe(selected);
    expect(d.state.undoStack).toHaveLength(1);
    for (const id of select) if (id !== "root") expect(d.doc.nodes[id]).toBeUndefined();
  });

  it("removes the subtree and every cross-link touching it", () => {
    const d = createDriver(fixture());
    d.select("b").deleteNode();
    expect(Object.keys(d.doc.nodes)).toEqual(["root", "a", "a1", "c", "f", "f1"]);
    expect(d.node("root").childIds).toEqual(["a", "c"]);
    expect(d.doc.relationships.map((r) => r.id)).toEqual(["r1", "r3"]);
  });

  it("does nothing for a selection of only the root", () => {
    const d = createDriver(fixture());
    d.select("root").deleteNode();
    expect(d.state.undoStack).toHaveLength(0);
  });
});

describe("patches", () => {
  it("updateNode stores nulls, keeps other fields and lays out only for size fields", () => {
    const d = createDriver(fixture());
    d.select("root").addChild().moveWithoutCommit({ n_1: { dx: 5, dy: 5 } });
    d.updateNode("n_1", { color: 7 });
    expect(d.node("n_1").position).toEqual({ dx: 5, dy: 5 });
    d.updateNode("n_1", { link: null });
    expect(d.node("n_1").link).toBeNull();
    expect(d.node("n_1").position).not.toEqual({ dx: 5, dy: 5 });
    expect(d.node("n_1").color).toBe(7);
  });

  it("updateAllNodes restyles every topic, floating ones included", () => {
    const d = createDriver(fixture());
    d.updateAllNodes({ fontSize: 20 });
    expect(Object.values(d.doc.nodes).every((n) => n.fontSize === 20)).toBe(true);
  });

  it("updateFile lays out with the patched layout only for spacing and layout", () => {
    const d = createDriver(fixture());
    d.updateFile({ bgMode: "color" });
    expect(d.node("a").position).toEqual({ dx: 0, dy: 0 });
    d.updateFile({ layout: 4 });
    expect(d.doc.layout).toBe(4);
    expect(d.node("a").position).toEqual({ dx: 350, dy: 300 });
  });

  it.each([
    { name: "blanks only", input: "  \n\t ", expected: "New Topic" },
    { name: "trailing blanks and breaks", input: "  Plan \n\n ", expected: "  Plan" },
    { name: "unchanged text", input: "c", expected: "c" },
  ])("commitEditedText: $name", ({ input, expected }) => {
    const d = createDriver(fixture());
    d.commitEditedText("c", input);
    expect(d.node("c").text).toBe(expected);
    expect(d.state.undoStack).toHaveLength(1);
  });

  it.each([
    { text: "  New Topic ", expected: "" },
    { text: "メインテーマ", expected: "" },
    { text: "新しいトピック", expected: "" },
    { text: "Main Theme", expected: "" },
    { text: "New Topics", expected: "New Topics" },
  ])("beginEditing on $text starts with '$expected'", ({ text, expected }) => {
    const d = createDriver(fixture());
    d.updateNode("c", { text }).beginEditing("c");
    expect(d.state).toMatchObject({ editingNodeId: "c", editText: expected });
  });

  it("collapseAll marks leaves too but not the root; both commit even when nothing changes", () => {
    const d = createDriver(fixture());
    d.updateNode("root", { isCollapsed: true }).collapseAll();
    const positions = JSON.stringify(Object.values(d.doc.nodes).map((n) => n.position));
    expect(d.node("root").isCollapsed).toBe(false);
    expect(d.node("c").isCollapsed).toBe(true);
    d.expandAll().expandAll();
    expect(Object.values(d.doc.nodes).every((n) => n.isCollapsed === false)).toBe(true);
    expect(JSON.stringify(Object.values(d.doc.nodes).map((n) => n.position))).toBe(positions);
    expect(d.state.undoStack).toHaveLength(4);
  });

  it("toggleCollapse flips and lays out", () => {
    const d = createDriver(fixture());
    d.toggleCollapse("b").toggleCollapse("b");
    expect(d.node("b").isCollapsed).toBe(false);
    expect(d.state.undoStack).toHaveLength(2);
  });
});

describe("navigate", () => {
  it.each([
    { from: "b", direction: "left", expected: "root" },
    { from: "b", direction: "right", expected: "b1" },
    { from: "b", direction: "up", expected: "a" },
    { from: "b", direction: "down", expected: "c" },
    { from: "a", direction: "up", expected: "a" },
    { from: "c", direction: "down", expected: "c" },
    { from: "root", direction: "left", expected: "root" },
    { from: "f", direction: "down", expected: "f" },
    { from: "gone", direction: "right", expected: "a" },
  ] as const)("$direction from $from reaches $expected", ({ from, direction, expected }) => {
    const d = createDriver(fixture());
    d.select(from).navigate(direction);
    expect(d.state.primarySelection).toBe(expected);
    expect(d.state.undoStack).toHaveLength(0);
  });

  it("right on a collapsed topic selects its hidden first child", () => {
    const d = createDriver(fixture());
    d.updateNode("b", { isCollapsed: true }).select("b").navigate("right");
    expect(d.state.selection).toEqual(["b1"]);
  });
});

describe("relationships", () => {
  it.each([
    { name: "one selected", select: ["a"], primary: "a", created: [] },
    { name: "three selected", select: ["a", "b", "c"], primary: "a", created: [] },
    { name: "A primary", select: ["a", "b"], primary: "a", created: [["a", "b"]] },
    { name: "B primary", select: ["a", "b"], primary: "b", created: [["b", "a"]] },
    { name: "no primary: the first member starts", select: ["b", "a"], primary: null, created: [["b", "a"]] },
    { name: "the link exists", select: ["a1", "c"], primary: "a1", created: [] },
    { name: "only the reverse link exists", select: ["c", "a1"], primary: "c", created: [["c", "a1"]] },
  ])("addRelationship: $name", ({ select, primary, created }) => {
    const d = createDriver(fixture());
    d.select(select, primary).addRelationship();
    const added = d.doc.relationships.slice(3);
    expect(added.map((r) => [r.fromId, r.toId])).toEqual(created);
    for (const r of added) expect(r).toMatchObject({ color: 4286340287, label: null });
    expect(d.state.undoStack).toHaveLength(created.length);
  });

  it("removeRelationshipsForSelection removes links at either end and commits only on a change", () => {
    const d = createDriver(fixture());
    d.select(["c"]).removeRelationshipsForSelection();
    expect(d.doc.relationships.map((r) => r.id)).toEqual(["r3"]);
    d.select(["b2"]).removeRelationshipsForSelection();
    expect(d.state.undoStack).toHaveLength(1);
  });
});

describe("layout and edge style", () => {
  it("applyLayout commits even the current layout and asks to recentre", () => {
    const d = createDriver(fixture());
    d.applyLayout(0).applyLayout(0);
    expect(d.state.undoStack).toHaveLength(2);
    expect(d.state.recentreRequest).toBe(2);
    d.setEdgeStyle(2);
    expect(d.doc.edgeStyle).toBe(2);
    expect(d.state.recentreRequest).toBe(2);
  });
});

describe("pictures", () => {
  it.each([
    { name: "tall", input: [300, 450], expected: [133, 200] },
    { name: "wide", input: [400, 300], expected: [200, 150] },
    { name: "small", input: [100, 80], expected: [100, 80] },
    { name: "half rounds up", input: [400, 301], expected: [200, 151] },
    { name: "no size", input: [0, 0], expected: [200, 150] },
  ])("pictureBox $name", ({ input, expected }) => {
    const box = pictureBox(input[0], input[1]);
    expect([box.width, box.height]).toEqual(expected);
  });

  it("goes to the remembered target, else the primary selection, else the root, and selects it", () => {
    const d = createDriver(fixture());
    d.select("b").beginAddImage().select("c");
    d.attachPicture({ dataUrl: "data:image/png;base64,AA", size: { width: 300, height: 450 } });
    expect(d.node("b")).toMatchObject({ imageData: "data:image/png;base64,AA", imageWidth: 133, imageHeight: 200 });
    expect(d.state.selection).toEqual(["b"]);
    d.select("b").deleteNode().select("c");
    d.attachPicture({ dataUrl: "data:x", size: null });
    expect(d.node("c")).toMatchObject({ imageWidth: 200, imageHeight: 150 });
    d.select([], null).attachPicture({ dataUrl: "data:y", size: { width: 10, height: 10 } });
    expect(d.node("c").imageData).toBe("data:x");
    expect(d.state.primarySelection).toBe("root");
  });
});

describe("documents are values", () => {
  it("every operation keeps fields unknown to the model and never edits in place", () => {
    const doc = fixture();
    const withUnknown = deepFreeze({ ...doc, futureField: { a: 1 }, nodes: { ...doc.nodes, c: { ...doc.nodes.c, later: [1, 2] } } } as MapDocument);
    const d = createDriver(withUnknown);
    d.select("c").addSibling().updateAllNodes({ color: 3 }).select("c").copy().select("a").paste().collapseAll();
    const text = writeNativeDocument(d.doc);
    expect(text).toContain('"futureField": {');
    expect((d.node("c") as unknown as { later: number[] }).later).toEqual([1, 2]);
  });
});

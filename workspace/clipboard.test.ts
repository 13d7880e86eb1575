import { describe, expect, it } from "vitest";
import { createDriver, deepFreeze } from "./testDriver";
import { clipboardText, EMPTY_CLIPBOARD } from "../core/clipboard";
import { createDocument, type MapDocument, type MapNode } from "../core/model";

// root ─ a ─ a1 ─ a11
//      │    └ a2
//      └ b
// f (floating); cross-link a1→a2 inside branch a
function fixture(): MapDocument {
  const base = createDocument();
  const node = (id: string, parentId: string | null, childIds: string[] = [], text = id): MapNode => ({
    id, text, color: 1, position: { dx: 10, dy: 20 }, parentId, childIds,
  });
  return deepFreeze({
    ...base,
    nodes: {
      root: { ...base.nodes.root, childIds: ["a", "b"] },
      a: node("a", "root", ["a1", "a2"]),
      a1: node("a1", "a", ["a11"], "x\ny"),
      a11: node("a11", "a1"),
      a2: node("a2", "a"),
      b: node("b", "root"),
      f: node("f", null),
    },
    relationships: [{ id: "r1", fromId: "a1", toId: "a2", color: 4286340287, label: null }],
  });
}

describe("clipboardText", () => {
  it("indents two blanks per level and splits multi-line titles", () => {
    expect(clipboardText(fixture().nodes, "a")).toBe("a\n  x\n  y\n    a11\n  a2");
  });
});

describe("copy", () => {
  it("stores one branch for a topic and its descendant, and writes its text", () => {
    const writes: string[] = [];
    const d = createDriver(fixture(), { clipboardWrites: writes });
    d.select(["a1", "a", "b"], null).copy();
    expect(d.clipboard.current.roots).toEqual(["a", "b"]);
    expect(Object.keys(d.clipboard.current.nodes).sort()).toEqual(["a", "a1", "a11", "a2", "b"]);
    expect(writes).toEqual(["a\n  x\n  y\n    a11\n  a2\nb"]);
    expect(d.state.undoStack).toHaveLength(0);
  });

  it("keeps the stored copies when the map changes afterwards", () => {
    const d = createDriver(fixture());
    d.select("a").copy().updateNode("a", { text: "changed" });
    expect(d.clipboard.current.nodes.a.text).toBe("a");
  });

  it("is stored although the system clipboard write fails", async () => {
    const { copy } = await import("./editOps");
    const d = createDriver(fixture());
    d.select("b");
    expect(copy(d.state, { writeClipboardText: () => { throw new Error("denied"); } })?.roots).toEqual(["b"]);
    expect(copy(d.state, { writeClipboardText: () => Promise.reject(new Error("denied")) })?.roots).toEqual(["b"]);
  });

  it("of the root leaves floating topics out", () => {
    const d = createDriver(fixture());
    d.select("root").copy();
    expect(Object.keys(d.clipboard.current.nodes)).not.toContain("f");
  });
});

describe("paste", () => {
  it("twice adds two independent copies after the existing children, each selected in turn", () => {
    const d = createDriver(fixture());
    d.select("a").copy().select("b").paste();
    const first = d.state.selection;
    d.select("b").paste();
    const second = d.state.selection;
    expect(d.node("b").childIds).toEqual([...first, ...second]);
    expect(new Set([...first, ...second]).size).toBe(2);
    const copyRoot = d.node(second[0]);
    expect(copyRoot).toMatchObject({ text: "a", parentId: "b" });
    const [c1, c2] = copyRoot.childIds.map((id) => d.node(id));
    expect([c1.text, c2.text, c1.parentId]).toEqual(["x\ny", "a2", copyRoot.id]);
    expect(d.node(c1.childIds[0])).toMatchObject({ text: "a11", parentId: c1.id });
    // Relationships inside the branch are not pasted; one commit per paste.
    expect(d.doc.relationships).toHaveLength(1);
    expect(d.state.undoStack).toHaveLength(2);
  });

  it("moves copies by (30, 30) where layout does not reach, and selects all pasted roots", () => {
    const d = createDriver(fixture());
    d.select(["a", "b"]).copy().updateNode("f", { isCollapsed: true }).select("f").paste();
    expect(d.node("f").isCollapsed).toBe(true);
    expect(d.node("f").childIds).toEqual(d.state.selection);
    expect(d.state.selection).toHaveLength(2);
    expect(d.state.primarySelection).toBe(d.state.selection[0]);
    for (const id of d.state.selection) expect(d.node(id).position).toEqual({ dx: 40, dy: 50 });
  });

  it("between tabs inserts the branch into the other map", () => {
    const shared = { current: EMPTY_CLIPBOARD };
    const tab1 = createDriver(fixture(), { clipboard: shared });
    const tab2 = createDriver(createDocument(), { clipboard: shared });
    tab1.select("a").copy();
    tab2.select("root").paste();
    expect(tab2.node(tab2.state.primarySelection!).text).toBe("a");
    expect(Object.keys(tab2.doc.nodes)).toHaveLength(5);
  });

  it.each([
    { name: "an empty clipboard", copyFirst: false, select: ["a"] },
    { name: "no primary selection", copyFirst: true, select: [] },
  ])("does nothing with $name", ({ copyFirst, select }) => {
    const d = createDriver(fixture());
    if (copyFirst) d.select("b").copy();
    d.select(select, select[0] ?? null).paste();
    expect(d.state.undoStack).toHaveLength(0);
  });
});

describe("cut", () => {
  it("of the root does nothing", () => {
    const d = createDriver(fixture());
    d.select("root").cut();
    expect(d.clipboard.current).toBe(EMPTY_CLIPBOARD);
    expect(d.state.undoStack).toHaveLength(0);
  });

  it("of a topic removes its branch, selects the next sibling and stays pasteable", () => {
    const d = createDriver(fixture());
    d.select("a1").cut();
    expect(d.doc.nodes.a1).toBeUndefined();
    expect(d.doc.nodes.a11).toBeUndefined();
    expect(d.state.selection).toEqual(["a2"]);
    expect(d.state.undoStack).toHaveLength(1);
    d.select("b").paste();
    expect(d.node(d.state.primarySelection!).text).toBe("x\ny");
  });
});

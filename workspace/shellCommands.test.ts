import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { layoutDocument } from "../core/layout";
import { createDriver } from "./testDriver";

function setup(titles: Record<string, string>) {
  const ids = Object.keys(titles);
  const extra = Object.fromEntries(ids.map((id) => [id, { text: titles[id] }]));
  const d = createDriver(layoutDocument(buildDocument({ root: ids }, extra), 0));
  const s = () => d.editor.store.getState();
  const hits = () => d.editor.store.searchHits();
  return { d, run: d.editor.run, s, hits, position: () => `${s().search.current + 1} / ${hits().length}` };
}

describe("find and replace", () => {
  it("finds in map order, selects the first hit, and wraps with next and previous", () => {
    const t = setup({ a: "Topic A", b: "my topic", c: "Other" });
    t.run("setSearchQuery", "topic");
    expect(t.hits()).toEqual(["a", "b"]);
    expect(t.s().live.selection).toEqual(["a"]);
    t.run("searchNext");
    expect([t.position(), t.s().live.primarySelection]).toEqual(["2 / 2", "b"]);
    t.run("searchNext");
    expect(t.position()).toBe("1 / 2");
    t.run("searchPrev");
    expect(t.position()).toBe("2 / 2");
  });

  it("replace is one undo step per click and searches again; an empty replacement does nothing", () => {
    const t = setup({ a: "a.b here", b: "axb", c: "A.B and a.b" });
    t.run("setSearchQuery", "a.b");
    expect(t.hits()).toEqual(["a", "c"]);
    const depth = t.d.state.undoStack.length;
    t.run("replaceOne");
    expect(t.d.state.undoStack).toHaveLength(depth);
    t.run("setReplacement", "X");
    t.run("replaceOne");
    expect(t.d.node("a").text).toBe("X here");
    expect(t.d.node("b").text).toBe("axb");
    expect(t.hits()).toEqual(["c"]);
    expect(t.s().live.selection).toEqual(["c"]);
    expect(t.d.state.undoStack).toHaveLength(depth + 1);
  });

  it("replace all changes every match in every hit as one undo step", () => {
    const t = setup({ a: "Cat catalog", b: "cat", c: "dog" });
    t.run("setSearchQuery", "cat");
    t.run("setReplacement", "dog");
    const depth = t.d.state.undoStack.length;
    t.run("replaceAll");
    expect([t.d.node("a").text, t.d.node("b").text]).toEqual(["dog dogalog", "dog"]);
    expect(t.d.state.undoStack).toHaveLength(depth + 1);
    expect(t.hits()).toEqual([]);
    t.run("undo");
    expect(t.d.node("a").text).toBe("Cat catalog");
  });

  it("hits follow the document: after an undo a stale hit is never replaced", () => {
    const t = setup({ a: "plan", b: "other" });
    t.run("setSearchQuery", "plan");
    t.d.updateNode("a", { text: "done" });
    expect(t.hits()).toEqual([]);
    t.run("setReplacement", "X");
    t.run("replaceOne");
    expect(t.d.node("a").text).toBe("done");
    t.run("undo");
    expect(t.hits()).toEqual(["a"]);
  });
});

describe("rename and the sidebar", () => {
  it.each([
    { name: "' Plan ' is stored trimmed", typed: " Plan ", stored: "Plan", steps: 1 },
    { name: "blanks make no commit", typed: "   ", stored: "", steps: 0 },
  ])("renaming: $name", ({ typed, stored, steps }) => {
    const t = setup({ a: "x" });
    const depth = t.d.state.undoStack.length;
    t.run("openRename");
    t.run("renameMap", typed);
    expect(t.d.doc.fileName).toBe(stored);
    expect(t.d.state.undoStack).toHaveLength(depth + steps);
    expect(t.s().dialog).toBeNull();
  });

  it("a Shift-click on a selected row removes it from the set and makes it primary", () => {
    const t = setup({ a: "x", b: "y" });
    t.run("selectFromOutline", "a", false);
    t.run("selectFromOutline", "b", true);
    expect(t.s().live.selection).toEqual(["a", "b"]);
    t.run("selectFromOutline", "a", true);
    expect([t.s().live.selection, t.s().live.primarySelection]).toEqual([["b"], "a"]);
  });
});

describe("the topic popover", () => {
  it("opens by the pointer, kept inside the window, and closes when its topic goes", () => {
    const t = setup({ a: "x" });
    t.run("openPopover", "a", 1270, 790, 1280, 800);
    expect(t.s().popover).toEqual({ x: 930, y: 230, id: "a" });
    expect(t.s().live.selection).toEqual(["a"]);
    t.run("popoverAction", "deleteNode");
    expect(t.s().popover).toBeNull();
    expect(Object.hasOwn(t.d.doc.nodes, "a")).toBe(false);
  });
});

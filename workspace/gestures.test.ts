import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { layoutDocument } from "../core/layout";
import type { MapDocument } from "../core/model";
import { writeNativeDocument } from "../core/nativeFormat";
import { findDropTarget, popoverPlace } from "../geometry/dropTarget";
import { createEditor } from "./editor";
import type { PointerInput } from "./gestures";
import { standInPlatform } from "./platform";
import { showPlaceholderEditor } from "./tabs";
import { deepFreeze } from "./testDriver";

// root → a (→ a1, a2), b, c; laid out left to right.
function map(extra: Parameters<typeof buildDocument>[1] = {}): MapDocument {
  return layoutDocument(buildDocument({ root: ["a", "b", "c"], a: ["a1", "a2"] }, extra), 0);
}

function setup(doc: MapDocument = map()) {
  const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en" }) } });
  const editor = createEditor(platform, { placeholder: deepFreeze(doc) });
  showPlaceholderEditor(editor, doc);
  platform.flushFrames();
  editor.store.subscribe(() => deepFreeze(editor.store.getState().live.document));
  const state = () => editor.store.getState();
  const node = (id: string) => state().live.document.nodes[id];
  /** The window point over a topic's centre, moved by (dx, dy) canvas units. */
  const at = (id: string, dx = 0, dy = 0): PointerInput => {
    const { offset, zoom } = state().view;
    const p = node(id).position;
    return { x: (p.dx + dx + offset.x) * zoom, y: (p.dy + dy + offset.y) * zoom, button: 0, shift: false };
  };
  const drag = (id: string, dx: number, dy: number, steps = 4) => {
    const from = at(id);
    editor.run("pressTopic", id, from);
    const zoom = state().view.zoom;
    for (let i = 1; i <= steps; i++) editor.run("movePointer", { ...from, x: from.x + (dx * zoom * i) / steps, y: from.y + (dy * zoom * i) / steps });
    editor.run("endGesture");
  };
  const click = (id: string, extra: Partial<PointerInput> = {}) => {
    editor.run("pressTopic", id, { ...at(id), ...extra });
    editor.run("endGesture");
  };
  return { editor, platform, state, node, at, drag, click, text: () => writeNativeDocument(state().live.document) };
}

describe("selection by clicks", () => {
  it("a click selects a topic alone without a history entry; a second click opens its edit box", () => {
    const t = setup();
    t.click("b");
    expect([t.state().live.selection, t.state().live.primarySelection]).toEqual([["b"], "b"]);
    expect(t.state().live.editingNodeId).toBeNull();
    expect(t.state().live.undoStack).toHaveLength(0);
    t.click("b");
    expect(t.state().live.editingNodeId).toBe("b");
  });

  it("a second click that moves more than half a unit drags instead of editing", () => {
    const t = setup();
    t.click("b");
    t.drag("b", 0.6, 0);
    expect(t.state().live.editingNodeId).toBeNull();
  });

  it("Shift toggles a topic in the selection, keeps it primary and never drags", () => {
    const t = setup();
    t.click("b");
    t.click("c", { shift: true });
    expect(t.state().live.selection).toEqual(["b", "c"]);
    t.click("b", { shift: true });
    expect([t.state().live.selection, t.state().live.primarySelection]).toEqual([["c"], "b"]);
    expect(t.state().gesture.kind).toBe("none");
  });

  it("a press on the empty canvas stores the edit box's text before the marquee starts", () => {
    const t = setup();
    t.click("b");
    t.click("b");
    t.editor.run("typeInEditBox", "Budget");
    t.editor.run("pressCanvas", { x: 5, y: 5, button: 0, shift: false });
    expect(t.node("b").text).toBe("Budget");
    expect(t.state().live.editingNodeId).toBeNull();
    expect(t.state().live.selection).toEqual([]);
  });
});

describe("the marquee", () => {
  it("selects the visible topics whose centres it covers, edges included, in either direction", () => {
    const t = setup(map({ a: { isCollapsed: true } }));
    const a = t.at("a", -1, -1);
    const c = t.at("c");
    const down = (p: PointerInput, q: PointerInput) => {
      t.editor.run("pressCanvas", p);
      t.editor.run("movePointer", q);
      const selection = t.state().live.selection;
      t.editor.run("endGesture");
      return selection;
    };
    // Exactly on c's centre counts; a1 and a2 sit under the collapsed a and are never selected.
    // The selection follows the drawing order of the visible topics.
    const order = t.editor.store.visibleTopics().map((n) => n.id).filter((id) => ["a", "b", "c"].includes(id));
    expect(order).toHaveLength(3);
    expect(down(a, { ...c, x: c.x + 400 })).toEqual(order);
    expect(down({ ...c, x: c.x + 400 }, a)).toEqual(order);
    expect(t.state().live.primarySelection).toBeNull();
    expect(t.state().gesture.marquee).toBeNull();
  });
});

// Drags `id` until its centre lies just beside `target`'s.
function towards(t: ReturnType<typeof setup>, id: string, target: string) {
  const to = t.node(target).position;
  const from = t.node(id).position;
  t.drag(id, to.dx - from.dx + 10, to.dy - from.dy + 5);
}

describe("dragging topics", () => {
  it("drops a topic onto another as its last child, opening it, as one undo step", () => {
    const t = setup(map({ b: { isCollapsed: true } }));
    const before = t.text();
    const target = t.node("b").position;
    const c = t.node("c").position;
    t.drag("c", target.dx - c.dx + 10, target.dy - c.dy + 5);
    expect(t.node("c").parentId).toBe("b");
    expect(t.node("b").childIds).toEqual(["c"]);
    expect(t.node("b").isCollapsed).toBe(false);
    expect(t.node("root").childIds).toEqual(["a", "b"]);
    expect(t.state().live.undoStack).toHaveLength(1);
    t.editor.run("undo");
    expect(t.text()).toBe(before);
  });

  it("never offers a topic's own descendant as its drop target, moving or not", () => {
    const doc = buildDocument({ root: ["a", "b"], a: ["a1"] }, {
      root: { position: { dx: 700, dy: 260 } },
      a: { position: { dx: 700, dy: 10 } },
      a1: { position: { dx: 700, dy: 0 } },
      b: { position: { dx: 700, dy: 150 } },
    });
    const visible = Object.values(doc.nodes);
    expect(findDropTarget(doc, visible, ["a"], new Set(["a", "a1"]))).toEqual({ targetId: "b", leadId: "a" });
    expect(findDropTarget(doc, visible, ["a"], new Set(["a"]))).toEqual({ targetId: "b", leadId: "a" });
  });

  it("scores by 0.35|dx| + 1.8|dy| + 0.1 d: a topic 390 to the side beats one 100 below", () => {
    const doc = buildDocument({ root: ["m", "side", "below"] }, {
      // Near enough to keep a target, too far below to be one itself.
      root: { position: { dx: 0, dy: 250 } },
      m: { position: { dx: 0, dy: 0 } },
      side: { position: { dx: 390, dy: 0 } },
      below: { position: { dx: 0, dy: 100 } },
    });
    const visible = [doc.nodes.below, doc.nodes.side];
    expect(findDropTarget(doc, visible, ["m"], new Set(["m"]))).toEqual({ targetId: "side", leadId: "m" });
  });

  it.each([
    { name: "260 from its parent: no target, back to its place", distance: 260, floating: false },
    { name: "330 from its parent: floats where it was dropped", distance: 330, floating: true },
  ])("a single topic pulled $name", ({ distance, floating }) => {
    const t = setup();
    const laidOut = t.node("a2").position;
    const parent = t.node("a").position;
    // Pull straight down, away from everything.
    const dy = parent.dy + distance - laidOut.dy;
    const dx = parent.dx - laidOut.dx;
    t.drag("a2", dx, dy);
    if (floating) {
      expect(t.node("a2").parentId).toBeNull();
      expect(t.node("a").childIds).toEqual(["a1"]);
      expect(t.node("a2").position).toEqual({ dx: laidOut.dx + dx, dy: laidOut.dy + dy });
      expect(t.state().live.undoStack).toHaveLength(1);
    } else {
      expect(t.node("a2").parentId).toBe("a");
      expect(t.node("a2").position).toEqual(laidOut);
      expect(t.state().live.undoStack).toHaveLength(0);
    }
  });

  // The release lays out again from the layout of the map at the press: what it gives must be what
  // a full run gives, for each way a drop ends.
  it.each([
    { name: "onto another topic", steps: 2, drop: (t: ReturnType<typeof setup>) => towards(t, "a1", "c") },
    { name: "out as a floating topic", steps: 2, drop: (t: ReturnType<typeof setup>) => t.drag("a2", 0, 400) },
    { name: "of two topics back into their places", steps: 1, drop: (t: ReturnType<typeof setup>) => {
      t.click("b");
      t.click("c1", { shift: true });
      t.drag("b", 0, 2000);
    } },
    { name: "a branch onto a leaf", steps: 2, drop: (t: ReturnType<typeof setup>) => towards(t, "a", "c2") },
  ])("a drop $name leaves the map as a full layout places it, and undo and redo give both maps back", ({ drop, steps }) => {
    const t = setup(layoutDocument(buildDocument({ root: ["a", "b", "c"], a: ["a1", "a2", "a3"], a1: ["x", "y"], c: ["c1", "c2"] }), 0));
    t.editor.run("addChild"); // an edit first, so the press sees a map the editor laid out itself
    const before = t.text();
    drop(t);
    const doc = t.state().live.document;
    const fresh = layoutDocument(doc, doc.layout);
    for (const id of Object.keys(doc.nodes)) expect(doc.nodes[id].position, id).toEqual(fresh.nodes[id].position);
    expect(t.state().live.undoStack).toHaveLength(steps);
    // The step is made from what the drag and the drop replaced, and the layout's moves; a drop
    // back into place records none.
    const after = t.text();
    if (steps === 1) return void expect(after).toBe(before);
    t.editor.run("undo");
    expect(t.text()).toBe(before);
    t.editor.run("redo");
    expect(t.text()).toBe(after);
  });

  it("finds the drop target among the drawn map's topics near the pointer as a scan of all would", () => {
    const t = setup(layoutDocument(buildDocument({ root: ["a", "b", "c", "d"], a: ["a1", "a2", "a3"], b: ["b1", "b2"], c: ["c1"], d: ["d1", "d2"] }), 0));
    const offsets = [[0, 0], [40, 30], [0, 120], [-150, 60], [260, -40], [90, 300], [-380, 190], [400, 0]];
    const targets = new Set<string | null>();
    for (const [id, [dx, dy]] of ["a2", "b", "c1", "d2"].flatMap((id) => offsets.map((o) => [id, o] as const))) {
      const from = t.at(id);
      t.editor.run("pressTopic", id, from);
      t.editor.run("movePointer", { ...from, x: from.x + dx + 1, y: from.y + dy + 1 });
      const s = t.state();
      const doc = s.live.document;
      const all = t.editor.store.visibleTopics();
      const moving = s.gesture.origins!;
      const scanned = findDropTarget(doc, all, s.gesture.topLevelIds, moving);
      expect(s.gesture.dropTargetId, `${id} by ${dx}, ${dy}`).toBe(scanned?.targetId ?? null);
      targets.add(s.gesture.dropTargetId);
      t.editor.run("cancelGesture");
    }
    expect(targets.size).toBeGreaterThan(4); // the offsets reach several targets, and none
  });

  it("dragging the root moves its whole tree, keeps the new place and records one step", () => {
    const t = setup();
    const before = { root: t.node("root").position, a1: t.node("a1").position };
    t.drag("root", 100, 0);
    expect(t.node("root").position).toEqual({ dx: before.root.dx + 100, dy: before.root.dy });
    expect(t.node("a1").position).toEqual({ dx: before.a1.dx + 100, dy: before.a1.dy });
    expect(t.state().live.undoStack).toHaveLength(1);
  });

  it("moves a topic whose id is a name records inherit (\"__proto__\") like any other", () => {
    // Read from a text, as a file gives it: the member is the record's own.
    const text = JSON.stringify(buildDocument({ root: ["p", "b"], p: ["c"] })).replaceAll('"p"', '"__proto__"');
    const t = setup(layoutDocument(JSON.parse(text) as MapDocument, 0));
    const before = [t.node("__proto__").position, t.node("c").position];
    t.drag("root", 100, 0);
    const nodes = t.state().live.document.nodes;
    expect(Object.getPrototypeOf(nodes)).toBe(Object.prototype);
    expect(Object.keys(nodes).sort()).toEqual(["__proto__", "b", "c", "root"]);
    expect([t.node("__proto__").position, nodes.c.position]).toEqual(before.map((p) => ({ dx: p.dx + 100, dy: p.dy })));
  });

  it("drops a three-topic selection far from everything back into its laid-out places", () => {
    const t = setup();
    t.click("a1");
    t.click("b", { shift: true });
    t.click("c", { shift: true });
    const before = t.text();
    t.drag("b", 0, 2000);
    expect(t.text()).toBe(before);
    expect(t.state().live.undoStack).toHaveLength(0);
  });
});

describe("panning", () => {
  it.each([
    { name: "Shift on the canvas", press: "canvas", shift: true, space: false, button: 0 },
    { name: "the middle button on the canvas", press: "canvas", shift: false, space: false, button: 1 },
    { name: "Space over a selected topic", press: "topic", shift: false, space: true, button: 0 },
  ])("with $name moves the view and never the selected topics", ({ press, shift, space, button }) => {
    const t = setup();
    t.click("a2");
    const before = t.text();
    const view = t.state().view;
    if (space) t.editor.run("setSpaceHeld", true);
    const over = { ...t.at("a2"), shift, button };
    const from = press === "canvas" ? { ...over, y: over.y + 300 } : over;
    if (press === "canvas") t.editor.run("pressCanvas", from);
    else t.editor.run("pressTopic", "a2", from);
    t.editor.run("movePointer", { ...from, x: from.x + 400, y: from.y + 300 });
    t.editor.run("endGesture");
    expect(t.text()).toBe(before);
    expect(t.state().view.offset).toEqual({ x: view.offset.x + 400, y: view.offset.y + 300 });
    expect(t.state().live.undoStack).toHaveLength(0);
  });
});

describe("the topic popover's place", () => {
  it.each([
    { point: [1270, 790], expected: { x: 930, y: 230 } },
    { point: [2, 3], expected: { x: 10, y: 10 } },
    { point: [500, 100], expected: { x: 500, y: 100 } },
  ])("a request at $point opens it at $expected in a 1280 × 800 window", ({ point, expected }) => {
    expect(popoverPlace(point[0], point[1], 1280, 800)).toEqual(expected);
  });
});

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { changedIdsSince, rememberChange } from "./access";
import { buildDocument } from "./fixtures";
import { copyRecord, layoutDocument, layoutFreshDocument } from "./layout";
import { adoptLayout, cacheOf, layoutVersionOf, slotOf } from "./layoutCache";
import { layoutAfterChange } from "./layoutIncremental";
import type { TextMeasurer } from "./metrics";
import { createDocument, type MapDocument, type MapNode } from "./model";
import { isAncestor } from "./subtree";
import { addChild, addSibling, deleteNode, updateNode, type Edit, type EditDeps, type EditView } from "./operations";

// A measurer of its own, so that its sizes never mix with the estimate's in the size memo.
const measurer: TextMeasurer = { measure: (text, font) => text.length * (font.startsWith("2") ? 11.5 : 7.25) };
const TITLES = ["a", "New Topic", "A title long enough to be cut at the widest box a topic may have", "two\nlines", "長いタイトルのトピック", ""];

/** A sound tree: each topic under an earlier one or floating, some collapsed, titles long and short. */
const soundDocument = fc
  .record({
    topics: fc.array(
      fc.record({
        parent: fc.double({ min: -0.15, max: 1, noNaN: true }),
        text: fc.constantFrom(...TITLES),
        collapsed: fc.integer({ min: 0, max: 7 }).map((n) => n === 0),
        fontSize: fc.option(fc.integer({ min: 10, max: 30 }), { nil: undefined }),
      }),
      { maxLength: 30 },
    ),
    layout: fc.integer({ min: 0, max: 3 }),
    spacingH: fc.constantFrom(undefined, 90, 200, 330),
    spacingV: fc.constantFrom(undefined, 15, 50),
    measured: fc.boolean(),
  })
  .map(({ topics, layout, spacingH, spacingV, measured }) => {
    const base = createDocument();
    const ids = ["root", ...topics.map((_, i) => `t${i}`)];
    const nodes: Record<string, MapNode> = { root: { ...base.nodes.root, childIds: [] } };
    topics.forEach((topic, i) => {
      const id = ids[i + 1];
      // A negative draw makes a floating topic, whose children are outside the root's tree too.
      const parentId = topic.parent < 0 ? null : ids[Math.floor(topic.parent * (i + 1) * 0.999)];
      nodes[id] = {
        ...base.nodes.root,
        id,
        text: topic.text,
        parentId,
        childIds: [],
        isCollapsed: topic.collapsed,
        position: { dx: i * 7, dy: -i * 3 },
        ...(topic.fontSize === undefined ? {} : { fontSize: topic.fontSize }),
      };
      if (parentId !== null) nodes[parentId].childIds.push(id);
    });
    const doc: MapDocument = { ...base, layout, nodes, nodeSpacingH: spacingH as number, nodeSpacingV: spacingV as number };
    return { doc, measurer: measured ? measurer : null };
  });

const editStep = fc.record({
  kind: fc.constantFrom("child", "sibling", "delete", "rename", "collapse", "move", "vanish", "return", "undo", "redo", "colour", "reload"),
  target: fc.nat(),
  other: fc.nat(),
  text: fc.constantFrom(...TITLES),
});

/**
 * Edits no single operation makes but the layout must follow: a branch moved under another
 * topic or out as a floating one, a topic's record dropped while its parent still lists it (its
 * children left without a parent), and such a record coming back.
 */
function rewired(kind: string, doc: MapDocument, target: string, other: string, vanished: MapNode[]): MapDocument | null {
  const nodes = copyRecord(doc.nodes);
  const node = nodes[target];
  if (kind === "return") {
    const back = vanished.pop();
    if (back === undefined || Object.hasOwn(nodes, back.id)) return null;
    // Children that went elsewhere meanwhile are no longer its own: listing them would break the tree.
    nodes[back.id] = { ...back, childIds: back.childIds.filter((c) => nodes[c]?.parentId === back.id) };
    return { ...doc, nodes: { ...nodes } };
  }
  if (target === doc.rootId) return null;
  if (kind === "vanish") {
    vanished.push(node);
    const { [target]: _gone, ...rest } = nodes;
    return { ...doc, nodes: rest };
  }
  // Moves under `other`, or out as a floating topic when `other` is the topic itself.
  const parentId = other === target ? null : other;
  if (parentId !== null && (isAncestor(doc, target, parentId) || nodes[target].parentId === parentId)) return null;
  const oldParent = node.parentId === null ? undefined : nodes[node.parentId];
  if (oldParent) nodes[oldParent.id] = { ...oldParent, childIds: oldParent.childIds.filter((c) => c !== target) };
  if (parentId !== null) nodes[parentId] = { ...nodes[parentId], childIds: [...nodes[parentId].childIds, target] };
  nodes[target] = { ...node, parentId };
  return { ...doc, nodes };
}

/** Runs an operation with a layout that hands back the document as built, before any placing. */
function unplaced({ kind, text }: Step, doc: MapDocument, target: string, other: string, newId: () => string): MapDocument | null {
  const deps: EditDeps = { translate: () => "New Topic", locale: "en", layout: (d) => d, newId };
  const view: EditView = { document: doc, selection: [target], primarySelection: target };
  let edit: Edit | null;
  if (kind === "child") edit = addChild(view, deps);
  else if (kind === "sibling") edit = addSibling(view, deps);
  else if (kind === "delete") edit = deleteNode(view, deps);
  // A rename paired with the root carries a position too, as a patch may.
  else if (kind === "rename") edit = updateNode(view, target, other === doc.rootId && target !== doc.rootId ? { text, position: { dx: 5, dy: 5 } } : { text }, deps);
  else edit = updateNode(view, target, { isCollapsed: !doc.nodes[target].isCollapsed }, deps);
  return edit?.document ?? null;
}

/** Ids whose record differs between two `nodes` records (added and removed ones included). */
function changedIds(before: Record<string, MapNode>, after: Record<string, MapNode>): string[] {
  const ids = new Set([...Object.keys(before), ...Object.keys(after)]);
  return [...ids].filter((id) => before[id] !== after[id]);
}

interface Step {
  kind: string;
  /** A topic id, or an index into the map's ids (taken modulo their count). */
  target: number | string;
  other: number | string;
  text: string;
}

/**
 * Applies the steps one by one and lays each result out both ways: incrementally from the run
 * before, and in full. Both must give the same positions to the bit, keep the same records, and
 * the incremental run must name exactly the topics it moved. Answers how many times undo or redo
 * handed the cache over.
 */
function replay(doc: MapDocument, measurer: TextMeasurer | null, steps: readonly Step[]): number {
  let adopted = 0;
  let current = layoutDocument(doc, doc.layout, measurer);
  let counter = 0;
  const vanished: MapNode[] = [];
  const done: MapDocument[] = [];
  const undone: MapDocument[] = [];
  for (const step of steps) {
    if (step.kind === "undo" || step.kind === "redo") {
      // Undo brings back the document before the last edit in a record built from the current
      // one, noting the topics it replaced, and lays nothing out. Half the time the cache is handed
      // to the restored record across the runs between them, as history does; otherwise the next
      // edit's run must start from the cache of the record the undo started from.
      const [from, to] = step.kind === "undo" ? [done, undone] : [undone, done];
      const back = from.pop();
      if (back === undefined) continue;
      const nodes = { ...back.nodes };
      rememberChange(nodes, current.nodes, changedIds(current.nodes, back.nodes));
      const version = layoutVersionOf(back.nodes);
      if (typeof step.other === "number" && step.other % 2 === 0 && version !== undefined && adoptLayout(nodes, current.nodes, version)) {
        expectCacheDescribes(nodes, { ...back, nodes }, measurer);
        adopted++;
      }
      to.push(current);
      current = { ...back, nodes };
      continue;
    }
    if (step.kind === "reload") {
      // The map read back from its text, as when a file is opened: records no run has seen.
      current = JSON.parse(JSON.stringify(current)) as MapDocument;
      continue;
    }
    const ids = Object.keys(current.nodes);
    const pick = (key: number | string) => (typeof key === "string" ? key : ids[key % ids.length]);
    const [target, other] = [pick(step.target), pick(step.other)];
    if (step.kind === "colour") {
      // A new colour runs no layout: the next edit's run starts from the layout the map had.
      const deps: EditDeps = { translate: () => "New Topic", locale: "en" };
      const view: EditView = { document: current, selection: [target], primarySelection: target };
      done.push(current);
      undone.length = 0;
      current = updateNode(view, target, { color: 0xff000000 + ++counter }, deps)!.document as MapDocument;
      continue;
    }
    const next = ["move", "vanish", "return"].includes(step.kind)
      ? rewired(step.kind, current, target, other, vanished)
      : unplaced(step, current, target, other, () => `e${++counter}`);
    if (next === null) continue;
    const given = { ...next.nodes };
    const changed = changedIds(current.nodes, next.nodes);
    const full = layoutFreshDocument({ ...next, nodes: copyRecord(next.nodes) }, next.layout, measurer);
    const quick = layoutAfterChange(current, next, changed, next.layout, measurer);
    expect(quick, step.kind).not.toBeNull();
    const { document, moved } = quick!;

    expect(document).toEqual(full);
    expect(Object.keys(document.nodes)).toEqual(Object.keys(full.nodes));
    for (const id of Object.keys(full.nodes)) {
      const [a, b] = [document.nodes[id].position, full.nodes[id].position];
      // Bit for bit: toEqual would take -0 for 0.
      expect([Object.is(a.dx, b.dx), Object.is(a.dy, b.dy)], id).toEqual([true, true]);
      expect(document.nodes[id] === given[id], id).toBe(full.nodes[id] === given[id]);
    }
    expect(new Set(moved)).toEqual(new Set(Object.keys(given).filter((id) => document.nodes[id] !== given[id])));
    expect(moved.length).toBe(new Set(moved).size);
    // What the record says it replaced covers every topic that differs, as after a full run.
    const noted = changedIdsSince(current.nodes, document.nodes);
    if (noted !== null) expect(new Set(noted)).toEqual(new Set([...noted, ...changedIds(current.nodes, document.nodes)]));
    done.push(current);
    undone.length = 0;
    current = document;
  }
  return adopted;
}

/** The cache filed under `record` holds what a full run of `doc` (whose record it is) would hold, topic by topic. */
function expectCacheDescribes(record: object, doc: MapDocument, measurer: TextMeasurer | null): void {
  const cache = cacheOf(record)!;
  const fresh = cacheOf(layoutFreshDocument({ ...doc, nodes: copyRecord(doc.nodes) }, doc.layout, measurer).nodes)!;
  expect(cache.placed).toBe(fresh.placed);
  for (const id of fresh.ids) {
    const [s, f] = [slotOf(cache, id!), slotOf(fresh, id!)!];
    expect(s, id).toBeDefined();
    const values = (c: typeof cache, k: number) => [c.width[k], c.height[k], c.extent[k], c.band[k], c.a[k], c.b[k]];
    expect(values(cache, s!), id).toEqual(values(fresh, f));
  }
}

describe("layoutAfterChange", () => {
  it("answers what the full layout answers, edit after edit", () => {
    fc.assert(
      fc.property(soundDocument, fc.array(editStep, { minLength: 1, maxLength: 16 }), ({ doc, measurer }, steps) => {
        replay(doc, measurer, steps);
      }),
      { numRuns: 300 },
    );
  });

  // Sequences that random edits reach only rarely.
  const step = (kind: string, target: string, other = target, text = "x"): Step => ({ kind, target, other, text });
  it.each([
    {
      name: "a branch hidden, changed deep inside and shown again",
      steps: [step("collapse", "a"), step("rename", "a111", "a111", "A title\non three\nlines"), step("collapse", "a")],
    },
    { name: "a topic deleted and a new one placed where it stood", steps: [step("delete", "b2"), step("child", "b")] },
    { name: "a rename that also moves the topic", steps: [step("rename", "b1", "root")] },
    { name: "an undo of a deletion", steps: [step("delete", "a1"), step("undo", "a"), step("child", "a11"), step("undo", "a"), step("rename", "a")] },
    {
      name: "undo and redo across several runs, the cache handed over each time",
      steps: [
        step("delete", "a1"),
        step("child", "b1"),
        step("rename", "b", "b", "A much longer title"),
        { ...step("undo", "a"), other: 0 },
        { ...step("undo", "a"), other: 0 },
        { ...step("redo", "a"), other: 0 },
        { ...step("undo", "a"), other: 0 },
        { ...step("undo", "a"), other: 0 },
        { ...step("redo", "a"), other: 0 },
        { ...step("redo", "a"), other: 0 },
        { ...step("redo", "a"), other: 0 },
        step("child", "a"),
        { ...step("undo", "a"), other: 0 },
        step("delete", "b1"),
        step("colour", "a2"),
        { ...step("undo", "a"), other: 0 },
        { ...step("redo", "a"), other: 0 },
        step("child", "a2"),
      ],
      adopts: 11,
    },
    { name: "a hidden branch moved out from under its collapsed parent", steps: [step("collapse", "a"), step("move", "a1", "b"), step("collapse", "a")] },
  ] as { name: string; steps: Step[]; adopts?: number }[])("answers what the full layout answers after $name", ({ steps, adopts }) => {
    const doc = buildDocument({ root: ["a", "b"], a: ["a1", "a2"], a1: ["a11"], a11: ["a111"], b: ["b1", "b2"] });
    const adopted = replay(doc, null, steps);
    if (adopts !== undefined) expect(adopted).toBe(adopts);
  });

  it("moves only what a change under a leaf can move", () => {
    const doc = layoutDocument(buildDocument({ root: ["a", "b"], a: ["a1"], b: ["b1", "b2"] }), 0, null);
    const next = unplaced(step("child", "b2"), doc, "b2", "b2", () => "new")!;
    next.nodes.new = { ...next.nodes.new, position: { dx: 0, dy: 0 } };
    const quick = layoutAfterChange(doc, next, ["b2", "new"], 0, null)!;
    // A single child sits level with its parent, so the band keeps its extent: nothing else moves.
    expect(quick.moved).toEqual(["new"]);
    expect(quick.document.nodes.new.position).toEqual({ dx: 750, dy: doc.nodes.b2.position.dy });
  });

  // Each case changes one thing about the run; the incremental answer must give way to a full run.
  it.each<{ name: string; make: (laid: MapDocument) => [MapDocument, MapDocument, string[], number, TextMeasurer | null] }>([
    {
      name: "a document no run laid out whose topics stand elsewhere",
      make: (laid) => {
        const prev = { ...laid, nodes: { ...laid.nodes, a1: { ...laid.nodes.a1, position: { dx: 1, dy: 1 } } } };
        return [prev, renamed(prev, "a"), ["a"], 0, null];
      },
    },
    { name: "another layout id", make: (laid) => [laid, renamed(laid, "a"), ["a"], 2, null] },
    { name: "the radial layout", make: (laid) => [laid, renamed(laid, "a"), ["a"], 4, null] },
    { name: "another measurer", make: (laid) => [laid, renamed(laid, "a"), ["a"], 0, measurer] },
    { name: "changed spacing", make: (laid) => [laid, { ...renamed(laid, "a"), nodeSpacingV: 80 }, ["a"], 0, null] },
    {
      name: "a moved root",
      make: (laid) => {
        const next = renamed(laid, "root");
        next.nodes.root = { ...next.nodes.root, position: { dx: 1, dy: 2 } };
        return [laid, next, ["root"], 0, null];
      },
    },
    {
      name: "a topic listed under two parents",
      make: (laid) => {
        const next = renamed(laid, "b");
        next.nodes.b = { ...next.nodes.b, childIds: ["a1"] };
        return [laid, next, ["b"], 0, null];
      },
    },
    {
      name: "a topic whose parent no longer lists it but its old parent still does",
      make: (laid) => {
        const next = renamed(laid, "a1");
        next.nodes.a1 = { ...next.nodes.a1, parentId: "b" };
        return [laid, next, ["a1"], 0, null];
      },
    },
    { name: "too many changes", make: (laid) => [laid, renamed(laid, "a"), Array.from({ length: 65 }, (_, i) => `x${i}`), 0, null] },
  ])("gives way on $name", ({ make }) => {
    const laid = layoutDocument(buildDocument({ root: ["a", "b"], a: ["a1"] }), 0, null);
    const [prev, next, changed, layoutId, using] = make(laid);
    expect(layoutAfterChange(prev, next, changed, layoutId, using)).toBeNull();
  });

  it("lays out a map read back from its text once to start from, when its topics stand where a run puts them", () => {
    const laid = layoutDocument(buildDocument({ root: ["a", "b"], a: ["a1"], b: ["b1", "b2"] }), 0, null);
    const opened = JSON.parse(JSON.stringify(laid)) as MapDocument;
    const next = renamed(opened, "b1");
    const quick = layoutAfterChange(opened, next, ["b1"], 0, null);
    expect(quick).not.toBeNull();
    expect(quick!.document).toEqual(layoutFreshDocument({ ...next, nodes: copyRecord(next.nodes) }, 0, null));
    expect(opened.nodes).toEqual(laid.nodes);
  });

  it("keeps going after a run that gave way: the full run leaves what the next one needs", () => {
    const laid = layoutDocument(buildDocument({ root: ["a", "b"], a: ["a1"] }), 0, null);
    const broken = renamed(laid, "b");
    broken.nodes.b = { ...broken.nodes.b, childIds: ["a1"] };
    expect(layoutAfterChange(laid, broken, ["b"], 0, null)).toBeNull();
    const again = layoutFreshDocument(renamed(laid, "a"), 0, null);
    expect(layoutAfterChange(again, renamed(again, "a1"), ["a1"], 0, null)).not.toBeNull();
  });
});

/** The document with a fresh `nodes` record and the topic `id` renamed to a longer title. */
function renamed(doc: MapDocument, id: string): MapDocument {
  const nodes = copyRecord(doc.nodes);
  nodes[id] = { ...nodes[id], text: `${nodes[id].text} and more` };
  return { ...doc, nodes };
}

// Undo entries held as differences instead of whole JSON texts.
//
// An entry restores one whole document, exactly as its JSON text would (member order included),
// but it stores only what differs from the document it is anchored to: the next newer document
// in its history. Topics that did not change are shared with that document, and a topic that
// only moved keeps just its two coordinates. A map of ten thousand topics then costs a few
// hundred bytes per ordinary edit instead of megabytes of text.
//
// A text entry (from a backup snapshot) stands on its own and is parsed when it is restored.
import { changedIdsBetween, recordKeys, rememberChange, rememberKeys } from "../core/access";
import type { MapDocument, MapNode, NodePosition } from "../core/model";
import type { RecordDerivation } from "../core/operations";
import { readNativeDocument } from "../core/nativeFormat";
import { Buffers } from "../core/scratch";
import { setOwn } from "../core/subtree";

/**
 * One undo or redo entry: a native JSON text, or a step anchored to the next newer document, made
 * at once or when first needed (`DeferredStep`).
 */
export type HistoryEntry = string | HistoryStep | DeferredStep;

export interface HistoryStep {
  readonly kind: "step";
  /** The recorded document's own members; `nodes` keeps its place but holds null. */
  readonly head: Readonly<Record<string, unknown>>;
  /** Set when the recorded document's topics could not be compared: the whole map, shared. */
  readonly wholeNodes?: unknown;
  /**
   * The recorded topic order when it is not the anchor's order minus `dropped`, followed by the
   * recorded topics the anchor lacks.
   */
  readonly order: readonly string[] | null;
  /** Anchor topics the recorded document does not have. */
  readonly dropped: readonly string[];
  /** Recorded topics that differ from the anchor's in more than their position. */
  readonly changed: readonly MapNode[];
  readonly changedIds: readonly string[];
  /** Topics that differ from the anchor's only in their position, and the recorded positions. */
  readonly movedIds: readonly string[];
  readonly moved: Float64Array;
  /**
   * Moves by a shared offset, for when many topics move at once (a band that grows shifts every
   * topic below it alike): one code per recorded topic in recorded order, 0 for none, k for the
   * offset at `shifts[2(k − 1)]`, `shifts[2(k − 1) + 1]`. Only offsets that give back the recorded
   * coordinates exactly are used.
   */
  readonly shiftCodes: Uint8Array | null;
  readonly shifts: Float64Array;
}

type Nodes = Record<string, MapNode>;

/**
 * A step worked out when it is first needed rather than when it is recorded. After an edit that
 * moves most of the map, finding the step goes through every moved topic: at 10,000 topics a few
 * milliseconds, at 50,000 some tens of them, which the frame showing the edit would otherwise pay.
 * The newest entry of a stack holds on to nothing the history does not keep already (the document
 * it restores is kept beside it, its anchor is the current document), so its step can wait until
 * a newer entry covers it, until something reads it, or until the editor is idle
 * (`settleTopSteps`). Once worked out it lets the two documents go.
 */
export class DeferredStep {
  private made: HistoryStep | null = null;
  private source: { recorded: MapDocument; anchor: MapDocument; hint: RecordDerivation | undefined } | null;

  constructor(recorded: MapDocument, anchor: MapDocument, hint?: RecordDerivation) {
    this.source = { recorded, anchor, hint };
  }

  /** Whether the step is worked out. */
  get settled(): boolean {
    return this.made !== null;
  }

  /** The step, worked out now if it was not yet. */
  step(): HistoryStep {
    if (this.made === null) {
      const { recorded, anchor, hint } = this.source!;
      this.made = makeStep(recorded, anchor, hint);
      this.source = null;
    }
    return this.made;
  }

  /** The document this entry restores on top of `anchor`, when that is known without the step. */
  restoresOn(anchor: MapDocument): MapDocument | undefined {
    return this.source !== null && this.source.anchor === anchor ? this.source.recorded : undefined;
  }
}

/** The entry as a text or a step, a deferred step worked out. */
function madeEntry(entry: HistoryEntry): string | HistoryStep {
  return entry instanceof DeferredStep ? entry.step() : entry;
}

const NO_COORDS = new Float64Array(0);
const MAX_SHIFTS = 255;

/**
 * The entry that restores `recorded` when applied to `anchor`. `hint`, when it says how
 * `anchor.nodes` was built from `recorded.nodes`, spares comparing the topics it did not replace
 * field by field; a hint about another record is ignored.
 */
export function makeStep(recorded: MapDocument, anchor: MapDocument, hint?: RecordDerivation): HistoryStep {
  const head: Record<string, unknown> = {};
  for (const key of Object.keys(recorded)) setOwn(head, key, key === "nodes" ? null : (recorded as unknown as Record<string, unknown>)[key]);
  const empty = {
    kind: "step" as const, head, order: null, dropped: [], changed: [], changedIds: [], movedIds: [], moved: NO_COORDS,
    shiftCodes: null, shifts: NO_COORDS,
  };
  const to = recorded.nodes as unknown;
  const from = anchor.nodes as unknown;
  if (!Object.hasOwn(recorded, "nodes")) return empty;
  if (!isRecord(to) || !isRecord(from)) return { ...empty, wholeNodes: to };
  if (to === from) return empty;

  const toNodes = to as Nodes;
  const fromNodes = from as Nodes;
  const toKeys = recordKeys(toNodes);
  const listed = changedIdsBetween(toNodes, fromNodes, Math.ceil(toKeys.length / 20) - 1);
  if (listed !== null && listed.length * 20 < toKeys.length) {
    const step = listedStep(head, toNodes, fromNodes, listed, toKeys.length, hint);
    if (step !== null) return step;
  }
  const fromKeys = recordKeys(fromNodes);
  const dropped = fromKeys.filter((k) => !Object.hasOwn(toNodes, k));
  const order = sameOrder(toKeys, fromKeys, toNodes) ? null : [...toKeys];

  // When the anchor's record was built from the recorded one (by an edit and its layout, or by
  // the restore that made it), the topics it did not replace differ in position at most.
  const replaced = hint !== undefined && hint.base === toNodes ? hint.replaced : null;

  const found = new Differences(toKeys.length, replaced);
  for (let j = 0; j < toKeys.length; j++) {
    const key = toKeys[j];
    found.add(j, key, toNodes[key], Object.hasOwn(fromNodes, key) ? fromNodes[key] : undefined);
  }
  return { kind: "step", head, order, dropped, ...found.result() };
}

/** A step's topics found by comparison: moves as coordinates, any other change as the whole record. */
class Differences {
  private readonly changed: MapNode[] = [];
  private readonly changedIds: string[] = [];
  private readonly moves: Moves;

  /** `replaced`: the topics an edit replaced, when the anchor's record was built from the recorded one. */
  constructor(count: number, private readonly replaced: ReadonlySet<string> | null) {
    this.moves = new Moves(count);
  }

  /** Files the recorded topic `a`, at `index` of the recorded order, against the anchor's `b`. */
  add(index: number, key: string, a: MapNode, b: MapNode | undefined): void {
    if (a === b) return;
    let difference: "same" | "position" | "other";
    if (b === undefined) difference = "other";
    else if (this.replaced !== null) {
      // A topic the edit replaced is kept whole without comparing it field by field: a patch of
      // every topic of a large map would otherwise compare them all, and keeping a record that
      // happens to be equal only costs the reference.
      difference = this.replaced.has(key) ? "other" : positionDifference(a.position, b.position);
    } else difference = compareNodes(a, b);
    if (difference === "same") return;
    if (difference === "position") {
      this.moves.add(index, key, a.position, b!.position);
    } else {
      this.changedIds.push(key);
      this.changed.push(a);
    }
  }

  result(): Pick<HistoryStep, "changed" | "changedIds" | "movedIds" | "moved" | "shiftCodes" | "shifts"> {
    return { changed: this.changed, changedIds: this.changedIds, ...this.moves.result() };
  }
}

/**
 * `makeStep` when the anchor's record is known to differ from the recorded one in `listed` ids
 * only, and those are few: only they are compared. Topics the edit added are dropped on restore;
 * the anchor's order is then the recorded one with them at the end, which is how a step restores
 * without an order. A topic the edit removed puts it back in the middle of the order, which this
 * does not work out: null, for the full comparison.
 */
function listedStep(
  head: Record<string, unknown>,
  toNodes: Nodes,
  fromNodes: Nodes,
  listed: readonly string[],
  count: number,
  hint: RecordDerivation | undefined,
): HistoryStep | null {
  const keys = new Set(listed);
  let dropped: string[] = [];
  let added: string[] = [];
  for (const key of keys) {
    if (Object.hasOwn(toNodes, key)) {
      if (!Object.hasOwn(fromNodes, key)) added.push(key);
    } else if (Object.hasOwn(fromNodes, key)) {
      dropped.push(key);
    }
  }
  if (dropped.length > 0) {
    // Added topics come last in the anchor's order, in the order they were added there.
    const order = recordKeys(fromNodes);
    const tail = order.slice(order.length - dropped.length);
    if (tail.some((id) => Object.hasOwn(toNodes, id))) return null;
    dropped = tail;
  }
  if (added.length > 0) {
    // The restore puts the recorded topics the anchor lacks after the anchor's own, in the order
    // the step lists them: so they must end the recorded order (the inverse of undoing an add).
    const order = recordKeys(toNodes);
    const tail = order.slice(order.length - added.length);
    if (tail.some((id) => Object.hasOwn(fromNodes, id))) return null;
    added = tail;
  }
  const found = new Differences(count, hint !== undefined && hint.base === toNodes ? hint.replaced : null);
  for (const key of keys) if (Object.hasOwn(toNodes, key) && Object.hasOwn(fromNodes, key)) found.add(-1, key, toNodes[key], fromNodes[key]);
  for (const key of added) found.add(-1, key, toNodes[key], undefined);
  return { kind: "step", head, order: null, dropped, ...found.result() };
}

// The coordinates a step collects while it is made, kept from one step to the next: a layout can
// move thousands of topics, and a fresh array that size costs far more than refilling a kept one.
const scratch = new Buffers();
let scratchOwner: Moves | null = null;

// Collects the moved topics of a step: by shared offset when many move, else one by one.
class Moves {
  private readonly index: number[] = [];
  private readonly ids: string[] = [];
  // Recorded dx, dy, then anchor dx, dy per move: room for every topic, so it never grows.
  private readonly coords: Float64Array;

  constructor(private readonly count: number) {
    // Steps are made one after another; should two ever overlap, the second gets its own array.
    const free = scratchOwner === null;
    this.coords = free ? scratch.float("coords", 4 * count) : new Float64Array(4 * count);
    if (free) scratchOwner = this;
  }

  /** Hands the kept array back; the collected moves are not read any more. */
  release(): void {
    if (scratchOwner === this) scratchOwner = null;
  }

  add(index: number, id: string, recorded: MapNode["position"], anchor: MapNode["position"]): void {
    const at = 4 * this.ids.length;
    this.coords[at] = recorded.dx;
    this.coords[at + 1] = recorded.dy;
    this.coords[at + 2] = anchor.dx;
    this.coords[at + 3] = anchor.dy;
    this.index.push(index);
    this.ids.push(id);
  }

  result(): Pick<HistoryStep, "movedIds" | "moved" | "shiftCodes" | "shifts"> {
    try {
      return this.collect();
    } finally {
      this.release();
    }
  }

  private collect(): Pick<HistoryStep, "movedIds" | "moved" | "shiftCodes" | "shifts"> {
    const n = this.ids.length;
    const movedIds: string[] = [];
    const moved: number[] = [];
    const c = this.coords;
    // A code per topic costs a byte for every topic of the map; worth it once about one topic in
    // twenty moves.
    if (n * 20 < this.count) {
      for (let i = 0; i < n; i++) {
        movedIds.push(this.ids[i]);
        moved.push(c[4 * i], c[4 * i + 1]);
      }
      return { movedIds, moved: Float64Array.from(moved), shiftCodes: null, shifts: NO_COORDS };
    }
    const codes = new Uint8Array(this.count);
    const shifts: number[] = [];
    const known = new Map<number, Map<number, number>>();
    let lastCode = 0;
    for (let i = 0; i < n; i++) {
      const rx = c[4 * i];
      const ry = c[4 * i + 1];
      const ax = c[4 * i + 2];
      const ay = c[4 * i + 3];
      const sx = rx - ax;
      const sy = ry - ay;
      let code = 0;
      if (Object.is(ax + sx, rx) && Object.is(ay + sy, ry)) {
        // Topics that move alike come in runs (a band shifts all its topics by one offset), so
        // the offset of the last move is tried before the table.
        if (lastCode > 0 && Object.is(sx, shifts[2 * lastCode - 2]) && Object.is(sy, shifts[2 * lastCode - 1])) {
          codes[this.index[i]] = lastCode;
          continue;
        }
        let bySy = known.get(sx);
        code = bySy?.get(sy) ?? 0;
        if (code === 0 && shifts.length < 2 * MAX_SHIFTS) {
          shifts.push(sx, sy);
          code = shifts.length / 2;
          if (!bySy) known.set(sx, (bySy = new Map()));
          bySy.set(sy, code);
        }
      }
      if (code > 0) {
        codes[this.index[i]] = code;
        lastCode = code;
      } else {
        movedIds.push(this.ids[i]);
        moved.push(rx, ry);
      }
    }
    return { movedIds, moved: Float64Array.from(moved), shiftCodes: codes, shifts: Float64Array.from(shifts) };
  }
}

/** The document an entry restores on top of `anchor`; a text that does not parse throws. */
export function restoreEntry(entry: HistoryEntry, anchor: MapDocument): MapDocument {
  if (entry instanceof DeferredStep) {
    // The document itself, which is what the step would rebuild on top of its own anchor.
    const known = entry.restoresOn(anchor);
    if (known !== undefined) return known;
  }
  return restore(madeEntry(entry), anchor, null);
}

/**
 * The document an entry restores on top of `anchor`, with the entry that brings `anchor` back
 * from it (what undo pushes onto redo, and redo onto undo). A step is inverted as it is applied
 * instead of comparing the two maps topic by topic; a text that does not parse throws.
 */
export function restoreWithInverse(from: HistoryEntry, anchor: MapDocument): { document: MapDocument; inverse: string | HistoryStep } {
  const entry = madeEntry(from);
  const inverse = typeof entry !== "string" && Object.hasOwn(anchor, "nodes") && isRecord(anchor.nodes) ? new Inverse(anchor) : null;
  const document = restore(entry, anchor, inverse);
  return { document, inverse: inverse?.result() ?? makeStep(anchor, document, restoredFrom(entry, anchor)) };
}

/**
 * How the record a step rebuilds derives from its anchor's: every topic the step does not store
 * is the anchor's own, or a copy of it with new coordinates. None for a text entry or a step that
 * set the whole record.
 */
function restoredFrom(entry: string | HistoryStep, anchor: MapDocument): RecordDerivation | undefined {
  if (typeof entry === "string" || Object.hasOwn(entry, "wholeNodes") || !isRecord(anchor.nodes)) return undefined;
  return { base: anchor.nodes, replaced: new Set(entry.changedIds) };
}

function restore(entry: string | HistoryStep, anchor: MapDocument, inverse: Inverse | null): MapDocument {
  if (typeof entry === "string") return readNativeDocument(entry);
  const doc: Record<string, unknown> = {};
  for (const key of Object.keys(entry.head)) {
    setOwn(doc, key, key === "nodes" ? restoreNodes(entry, anchor, inverse) : entry.head[key]);
  }
  if (!Object.hasOwn(entry.head, "nodes")) inverse?.giveUp();
  return doc as unknown as MapDocument;
}

/**
 * The inverse of a step, gathered while the step rebuilds the recorded document R from its
 * anchor A: a step anchored to R that gives A back. Topics R shares with A need nothing; topics
 * that R holds as copies of A's with only new coordinates keep A's coordinates; A's other topics
 * (changed in R, or missing from it) are kept as A has them; topics only R has are dropped.
 * Coordinates alone suffice for the moved ones because a step codes only plain positions as moves.
 */
class Inverse {
  private readonly changed: MapNode[] = [];
  private readonly changedIds: string[] = [];
  private readonly dropped: string[] = [];
  private readonly moves: Moves;
  private lastKept = -1;
  private firstMissing = Infinity;
  // Cleared when the step took a path not followed here; the inverse is then found by comparison.
  private usable = true;

  constructor(private readonly anchor: MapDocument) {
    this.moves = new Moves(recordKeys(anchor.nodes).length);
  }

  /** A's topic at `index` of its order stands in R as `node`, a copy with new coordinates or not. */
  kept(index: number, id: string, before: MapNode, node: MapNode, coordinatesOnly: boolean): void {
    this.lastKept = index;
    if (node === before) return;
    if (coordinatesOnly) this.moves.add(index, id, before.position, node.position);
    else this.keep(id, before);
  }

  /** A's topic at `index` that R lacks. */
  missing(index: number, id: string, before: MapNode): void {
    if (index < this.firstMissing) this.firstMissing = index;
    this.keep(id, before);
  }

  /** A topic only R has. */
  added(id: string): void {
    this.dropped.push(id);
  }

  giveUp(): void {
    this.usable = false;
  }

  private keep(id: string, before: MapNode): void {
    this.changedIds.push(id);
    this.changed.push(before);
  }

  result(): HistoryStep | null {
    if (!this.usable) {
      this.moves.release();
      return null;
    }
    const doc = this.anchor as unknown as Record<string, unknown>;
    const head: Record<string, unknown> = {};
    for (const key of Object.keys(doc)) setOwn(head, key, key === "nodes" ? null : doc[key]);
    // A's topics that R lacks are appended after R's order, so A's own order needs listing only
    // when they did not end it.
    const order = this.firstMissing < this.lastKept ? [...recordKeys(this.anchor.nodes)] : null;
    return { kind: "step", head, order, dropped: this.dropped, changed: this.changed, changedIds: this.changedIds, ...this.moves.result() };
  }
}

function restoreNodes(step: HistoryStep, anchor: MapDocument, inverse: Inverse | null): unknown {
  if (Object.hasOwn(step, "wholeNodes") || !isRecord(anchor.nodes)) {
    inverse?.giveUp();
    if (Object.hasOwn(step, "wholeNodes")) return step.wholeNodes;
  }
  const from = anchor.nodes as Nodes;
  if (
    step.order === null && step.dropped.length === 0 && step.changed.length === 0 &&
    step.movedIds.length === 0 && step.shiftCodes === null
  ) {
    inverse?.giveUp(); // the anchor's own record: the comparison ends at once
    return from;
  }
  // A reordering step is rare; its inverse is found by comparison.
  if (step.order !== null) inverse?.giveUp();
  const moveTo = (node: MapNode, dx: number, dy: number): MapNode => {
    // The same copy as { ...node, position: { dx, dy } }, through the engine's faster clone.
    const copy = { ...node };
    copy.position = { dx, dy };
    return copy;
  };
  const changedAt = new Map<string, number>();
  for (let i = 0; i < step.changedIds.length; i++) changedAt.set(step.changedIds[i], i);
  const movedAt = new Map<string, number>();
  for (let i = 0; i < step.movedIds.length; i++) movedAt.set(step.movedIds[i], i);

  const out: Nodes = {};
  const keys: string[] = [];
  // The topics the restored record does not share with the anchor's, for the views (a step that
  // reorders the topics they share leaves the record unknown to them).
  const touched: string[] = [...step.dropped];
  // Topics the anchor lacks, which a reordering step may put anywhere in the order.
  const added: string[] = [];
  const codes = step.shiftCodes;
  // The recorded topic `id`, from the anchor's topic (undefined when the anchor lacks it).
  // Most steps change a handful of topics and shift the rest by shared offsets: the lookups by id
  // are skipped when there is nothing to find.
  const anyChanged = changedAt.size > 0;
  const anyMoved = movedAt.size > 0;
  const put = (id: string, base: MapNode | undefined, fromIndex: number): void => {
    const c = anyChanged ? changedAt.get(id) : undefined;
    let node = c !== undefined ? step.changed[c] : base!;
    const m = c === undefined && anyMoved ? movedAt.get(id) : undefined;
    if (m !== undefined) node = moveTo(node, step.moved[2 * m], step.moved[2 * m + 1]);
    const code = codes === null ? 0 : codes[keys.length];
    if (code > 0) {
      const { dx, dy } = node.position;
      node = moveTo(node, dx + step.shifts[2 * code - 2], dy + step.shifts[2 * code - 1]);
    }
    setOwn(out, id, node);
    keys.push(id);
    if (node !== base) touched.push(id);
    if (base === undefined) added.push(id);
    if (inverse !== null) {
      if (base === undefined) inverse.added(id);
      else inverse.kept(fromIndex, id, base, node, c === undefined);
    }
  };
  if (step.order !== null) {
    for (const id of step.order) put(id, Object.hasOwn(from, id) ? from[id] : undefined, -1);
  } else {
    const dropped = new Set(step.dropped);
    const fromKeys = recordKeys(from);
    const anyDropped = dropped.size > 0;
    for (let i = 0; i < fromKeys.length; i++) {
      const id = fromKeys[i];
      if (!anyDropped || !dropped.has(id)) put(id, from[id], i);
      else inverse?.missing(i, id, from[id]);
    }
    // Recorded topics the anchor lacks follow, in their recorded order.
    for (let i = 0; i < step.changedIds.length; i++) {
      if (!Object.hasOwn(from, step.changedIds[i])) put(step.changedIds[i], undefined, -1);
    }
  }
  rememberKeys(out, keys);
  if (step.order === null || keepsOrder(keys, recordKeys(from), new Set(added), new Set(step.dropped))) rememberChange(out, from, touched);
  return out;
}

/**
 * Whether the keys that `after` and `before` share stand in the same order in both; `added` holds
 * the keys only `after` has, `dropped` those only `before` has. Then the order changed only where
 * topics came or went, which the views learn from the ids the restore replaced. The undo of a
 * delete puts the topic back in the middle of the order.
 */
function keepsOrder(after: readonly string[], before: readonly string[], added: ReadonlySet<string>, dropped: ReadonlySet<string>): boolean {
  let j = 0;
  for (const id of after) {
    if (added.size > 0 && added.has(id)) continue;
    while (j < before.length && dropped.has(before[j])) j++;
    if (j === before.length || before[j] !== id) return false;
    j++;
  }
  while (j < before.length && dropped.has(before[j])) j++;
  return j === before.length;
}

// True when the recorded order is the anchor's order with the anchor-only topics left out,
// followed by the recorded-only topics.
function sameOrder(toKeys: readonly string[], fromKeys: readonly string[], toNodes: Nodes): boolean {
  let i = 0;
  for (const key of fromKeys) {
    if (!Object.hasOwn(toNodes, key)) continue;
    if (toKeys[i] !== key) return false;
    i++;
  }
  return true;
}

// For a topic copied with nothing but a new position: "position" when both positions are plain
// and write differently.
function positionDifference(a: unknown, b: unknown): "same" | "position" | "other" {
  if (a === b) return "same";
  if (isPlainPosition(a) && isPlainPosition(b)) {
    const pa = a as NodePosition;
    const pb = b as NodePosition;
    return sameNumber(pa.dx, pb.dx) && sameNumber(pa.dy, pb.dy) ? "same" : "position";
  }
  return sameJson(a, b) ? "same" : "other";
}

// Numbers that write the same JSON: equal ones (-0 writes as 0), or two that both write null.
function sameNumber(a: number, b: number): boolean {
  return a === b || (!Number.isFinite(a) && !Number.isFinite(b));
}

// "position" when the two topics would write the same JSON apart from their coordinates.
function compareNodes(a: MapNode, b: MapNode): "same" | "position" | "other" {
  // Fast path for the common case of a layout or drag move: every member shared but `position`.
  const fa = Object.keys(a);
  const fb = Object.keys(b);
  if (fa.length === fb.length) {
    let moved = false;
    let shared = true;
    for (let i = 0; i < fa.length && shared; i++) {
      const key = fa[i];
      const va = (a as unknown as Record<string, unknown>)[key];
      if (key !== fb[i]) shared = false;
      else if (va === (b as unknown as Record<string, unknown>)[key]) continue;
      else if (key === "position" && isPlainPosition(va) && isPlainPosition(b.position)) moved = true;
      else shared = false;
    }
    if (shared) return moved && !sameJson(a.position, b.position) ? "position" : "same";
  }
  const ka = jsonKeys(a);
  const kb = jsonKeys(b);
  if (ka.length !== kb.length) return "other";
  let positionDiffers = false;
  for (let i = 0; i < ka.length; i++) {
    const key = ka[i];
    if (key !== kb[i]) return "other";
    const va = (a as unknown as Record<string, unknown>)[key];
    const vb = (b as unknown as Record<string, unknown>)[key];
    if (key === "position" && !sameJson(va, vb)) {
      if (!isPlainPosition(va) || !isPlainPosition(vb)) return "other";
      positionDiffers = true;
    } else if (!sameJson(va, vb)) {
      return "other";
    }
  }
  return positionDiffers ? "position" : "same";
}

// Exactly the members dx then dy, both numbers; walked without building a key list.
function isPlainPosition(value: unknown): boolean {
  if (!isRecord(value)) return false;
  let i = 0;
  for (const key in value) {
    if (i > 1 || key !== (i === 0 ? "dx" : "dy")) return false;
    i++;
  }
  return i === 2 && typeof value.dx === "number" && typeof value.dy === "number";
}

/**
 * True when both values serialise to the same JSON text: members in the same order with equal
 * values, -0 equal to 0, non-finite numbers equal to null, undefined members left out.
 */
export function sameJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  const pa = jsonPrimitive(a);
  const pb = jsonPrimitive(b);
  if (typeof pa !== "object" || typeof pb !== "object" || pa === null || pb === null) return pa === pb;
  if (Array.isArray(pa) || Array.isArray(pb)) {
    if (!Array.isArray(pa) || !Array.isArray(pb) || pa.length !== pb.length) return false;
    for (let i = 0; i < pa.length; i++) if (!sameJson(arrayItem(pa[i]), arrayItem(pb[i]))) return false;
    return true;
  }
  const ka = jsonKeys(pa);
  const kb = jsonKeys(pb);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) {
    if (ka[i] !== kb[i]) return false;
    if (!sameJson((pa as Record<string, unknown>)[ka[i]], (pb as Record<string, unknown>)[kb[i]])) return false;
  }
  return true;
}

/**
 * `sameJson` for two documents. When one's topic record is known to have been made from the
 * other's, only the topics its change list names are compared: the end of a drag compares the map
 * with the one at the press, and the drag changed a handful of its topics.
 */
export function sameDocumentJson(a: MapDocument, b: MapDocument): boolean {
  if (a === b) return true;
  const an = a.nodes as unknown;
  const bn = b.nodes as unknown;
  const listed = isRecord(an) && isRecord(bn) ? changedIdsBetween(an, bn) : null;
  if (listed === null) return sameJson(a, b);
  const ka = jsonKeys(a);
  const kb = jsonKeys(b);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) {
    if (ka[i] !== kb[i]) return false;
    if (ka[i] === "nodes") continue;
    if (!sameJson((a as unknown as Record<string, unknown>)[ka[i]], (b as unknown as Record<string, unknown>)[kb[i]])) return false;
  }
  const na = an as Nodes;
  const nb = bn as Nodes;
  // A member that writes nothing (undefined, a function) counts as absent, as in `sameJson`; the
  // records share every other member in the same order.
  const written = (nodes: Nodes, id: string): unknown => {
    const value = Object.hasOwn(nodes, id) ? (nodes[id] as unknown) : undefined;
    return typeof value === "function" ? undefined : value;
  };
  for (const id of listed) {
    const va = written(na, id);
    const vb = written(nb, id);
    if (va === undefined || vb === undefined ? va !== vb : !sameJson(va, vb)) return false;
  }
  return true;
}

function jsonPrimitive(value: unknown): unknown {
  if (typeof value === "number" && !Number.isFinite(value)) return null;
  if (typeof value === "number" && value === 0) return 0;
  return value;
}

// A list writes undefined and functions as null.
function arrayItem(value: unknown): unknown {
  return value === undefined || typeof value === "function" ? null : value;
}

function jsonKeys(value: object): string[] {
  const record = value as Record<string, unknown>;
  return Object.keys(record).filter((k) => record[k] !== undefined && typeof record[k] !== "function");
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

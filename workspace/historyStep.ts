// Undo entries held as differences instead of whole JSON texts.
//
// An entry restores one whole document, exactly as its JSON text would (member order included),
// but it stores only what differs from the document it is anchored to: the next newer document
// in its history. Topics that did not change are shared with that document, and a topic that
// only moved keeps just its two coordinates. A map of ten thousand topics then costs a few
// hundred bytes per ordinary edit instead of megabytes of text.
//
// A text entry (from a backup snapshot) stands on its own and is parsed when it is restored.
import type { MapDocument, MapNode } from "../core/model";
import { readNativeDocument } from "../core/nativeFormat";
import { setOwn } from "../core/subtree";

/** One undo or redo entry: a native JSON text, or a step anchored to the next newer document. */
export type HistoryEntry = string | HistoryStep;

export interface HistoryStep {
  readonly kind: "step";
  /** The recorded document's own members; `nodes` keeps its place but holds null. */
  readonly head: Readonly<Record<string, unknown>>;
  /** Set when the recorded document's topics could not be compared: the whole map, shared. */
  readonly wholeNodes?: unknown;
  /** The recorded topic order when it is not the anchor's order minus `dropped`. */
  readonly order: readonly string[] | null;
  /** Anchor topics the recorded document does not have. */
  readonly dropped: readonly string[];
  /** Recorded topics that differ from the anchor's in more than their position. */
  readonly changed: readonly MapNode[];
  readonly changedIds: readonly string[];
  /** Topics that differ from the anchor's only in their position, and the recorded positions. */
  readonly movedIds: readonly string[];
  readonly moved: Float64Array;
}

type Nodes = Record<string, MapNode>;

/** The entry that restores `recorded` when applied to `anchor`. */
export function makeStep(recorded: MapDocument, anchor: MapDocument): HistoryStep {
  const head: Record<string, unknown> = {};
  for (const key of Object.keys(recorded)) setOwn(head, key, key === "nodes" ? null : (recorded as unknown as Record<string, unknown>)[key]);
  const empty = { kind: "step" as const, head, order: null, dropped: [], changed: [], changedIds: [], movedIds: [], moved: new Float64Array(0) };
  const to = recorded.nodes as unknown;
  const from = anchor.nodes as unknown;
  if (!Object.hasOwn(recorded, "nodes")) return empty;
  if (!isRecord(to) || !isRecord(from)) return { ...empty, wholeNodes: to };
  if (to === from) return empty;

  const toNodes = to as Nodes;
  const fromNodes = from as Nodes;
  const toKeys = Object.keys(toNodes);
  const fromKeys = Object.keys(fromNodes);
  const dropped = fromKeys.filter((k) => !Object.hasOwn(toNodes, k));
  const order = sameOrder(toKeys, fromKeys, toNodes) ? null : toKeys;

  const changed: MapNode[] = [];
  const changedIds: string[] = [];
  const movedIds: string[] = [];
  const coords: number[] = [];
  for (const key of toKeys) {
    const a = toNodes[key];
    const b = Object.hasOwn(fromNodes, key) ? fromNodes[key] : undefined;
    if (a === b) continue;
    const difference = b === undefined ? "other" : compareNodes(a, b);
    if (difference === "same") continue;
    if (difference === "position") {
      movedIds.push(key);
      coords.push(a.position.dx, a.position.dy);
    } else {
      changedIds.push(key);
      changed.push(a);
    }
  }
  return { kind: "step", head, order, dropped, changed, changedIds, movedIds, moved: Float64Array.from(coords) };
}

/** The document an entry restores on top of `anchor`; a text that does not parse throws. */
export function restoreEntry(entry: HistoryEntry, anchor: MapDocument): MapDocument {
  if (typeof entry === "string") return readNativeDocument(entry);
  const doc: Record<string, unknown> = {};
  for (const key of Object.keys(entry.head)) {
    setOwn(doc, key, key === "nodes" ? restoreNodes(entry, anchor) : entry.head[key]);
  }
  return doc as unknown as MapDocument;
}

function restoreNodes(step: HistoryStep, anchor: MapDocument): unknown {
  if (Object.hasOwn(step, "wholeNodes")) return step.wholeNodes;
  const from = anchor.nodes as Nodes;
  if (step.order === null && step.dropped.length === 0 && step.changed.length === 0 && step.movedIds.length === 0) {
    return from;
  }
  const replaced = new Map<string, MapNode>();
  step.changedIds.forEach((id, i) => replaced.set(id, step.changed[i]));
  step.movedIds.forEach((id, i) => {
    const node = from[id];
    replaced.set(id, { ...node, position: { dx: step.moved[2 * i], dy: step.moved[2 * i + 1] } });
  });
  const out: Nodes = {};
  if (step.order !== null) {
    for (const id of step.order) setOwn(out, id, replaced.get(id) ?? from[id]);
  } else {
    const dropped = new Set(step.dropped);
    for (const id of Object.keys(from)) {
      if (!dropped.has(id)) setOwn(out, id, replaced.get(id) ?? from[id]);
    }
  }
  return out;
}

// True when the recorded order is the anchor's order with the anchor-only topics left out.
function sameOrder(toKeys: string[], fromKeys: string[], toNodes: Nodes): boolean {
  let i = 0;
  for (const key of fromKeys) {
    if (!Object.hasOwn(toNodes, key)) continue;
    if (toKeys[i] !== key) return false;
    i++;
  }
  return i === toKeys.length;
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

function isPlainPosition(value: unknown): boolean {
  if (!isRecord(value)) return false;
  const keys = Object.keys(value);
  return keys.length === 2 && keys[0] === "dx" && keys[1] === "dy" && typeof value.dx === "number" && typeof value.dy === "number";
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

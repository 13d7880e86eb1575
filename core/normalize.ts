// What every document read from a file goes through before it enters a tab: picture boxes
// bounded, the cross-link list defaulted, a broken tree repaired, and the automatic layout run in
// the document's own layout.
//
// Files are trusted beyond `nodes` only, so a topic may lack fields, `childIds` may form a cycle
// or list a topic under two parents, and entries of `nodes` may not be records at all. Such a
// file is repaired rather than rejected, so that every topic the user wrote survives:
// - an entry that is not a record is dropped (it holds no topic to keep);
// - a missing or malformed `id`, `text`, `color`, `position`, `parentId` or `childIds` takes the
//   value a topic would have (its key, "", the default root colour, (0, 0), null, []);
// - a child id is dropped when it names no topic, names the topic itself or repeats;
// - each topic keeps exactly one parent: the one its `parentId` names when that topic lists it,
//   otherwise the first topic that lists it; every other listing is cut;
// - a topic listed by no one whose `parentId` names an existing topic is appended to that
//   topic's children, since its parent link is the only record of where it belonged;
// - a cycle unreachable from the root is cut at its first topic in `nodes` order, which
//   becomes a floating topic; the root is never anyone's child.
//
// Numbers are brought into ranges no real map leaves, so that layout and drawing only ever see
// finite values of sane size: a spacing of 1e308 would otherwise place topics at Infinity, which
// the writer stores as null and the next read turns into something else. A number that is not
// finite (a literal such as 1e999 parses as Infinity) takes its default: the map's own default
// for a spacing or line width, 0 for a coordinate, and for a topic's optional sizes no member at
// all, which means the default. A finite number outside its range is clamped to the nearer end.
// Values of other types are left as they are: the readers of those fields already ignore them.
// With every number in range, loading a document that was just saved gives back the same text.
//
// A document that already holds every invariant comes out equal to its input, apart from the
// picture box, numbers out of their ranges and the positions the layout computes.
import { layoutDocument } from "./layout";
import type { TextMeasurer } from "./metrics";
import { setOwn } from "./subtree";
import {
  DEFAULT_LINE_WIDTH,
  DEFAULT_ROOT_COLOR,
  DEFAULT_SPACING_H,
  DEFAULT_SPACING_V,
  type MapDocument,
  type MapNode,
  type Relationship,
} from "./model";

const MAX_PICTURE_SIDE = 200;
/**
 * The root, where layout starts, stays within ±10^9 canvas units and every other topic within
 * ±10^15. Layout moves a topic from the root by at most the sum of the sizes and spacings of the
 * topics it places: with sizes and spacings in their ranges, a few thousand canvas units per
 * character of the file, under 10^13 for the longest text an engine holds. Every position it
 * computes is therefore inside the wider range, and a second load leaves it where it is.
 */
const MAX_ROOT_COORDINATE = 1e9;
const MAX_COORDINATE = 1e15;
/** Spacings stay within 0–10,000; the controls offer 30–400. */
const MAX_SPACING = 10_000;
/** Edge and border widths stay within 0–50; the controls offer 0–6. */
const MAX_STROKE_WIDTH = 50;
/** Font sizes stay within 0–400 (0 means the default); the controls offer 10–28. */
const MAX_FONT_SIZE = 400;

/**
 * The document as loaded into a tab: repaired, pictures bounded to 200 × 200, laid out with the
 * measurer (the code-unit estimate without one).
 */
export function normalizeLoadedDocument(doc: MapDocument, measurer?: TextMeasurer | null): MapDocument {
  const repaired = repairDocument(doc);
  return layoutDocument(repaired, repaired.layout, measurer);
}

/** Bounds picture boxes and repairs the tree, copying only the topics it changes; no layout. */
export function repairDocument(doc: MapDocument): MapDocument {
  const out: MapDocument = { ...doc };
  if (typeof out.fileName !== "string") out.fileName = typeof out.fileName === "number" ? String(out.fileName) : "";
  if (typeof out.rootId !== "string") out.rootId = typeof out.rootId === "number" ? String(out.rootId) : "root";
  out.lineWidth = bounded(out.lineWidth, DEFAULT_LINE_WIDTH, 0, MAX_STROKE_WIDTH);
  out.nodeSpacingH = bounded(out.nodeSpacingH, DEFAULT_SPACING_H, 0, MAX_SPACING);
  out.nodeSpacingV = bounded(out.nodeSpacingV, DEFAULT_SPACING_V, 0, MAX_SPACING);
  const topics = new Topics(out.nodes as unknown, out.rootId);
  if (topics.repaired || !isSoundTree(out.nodes, topics.list, out.rootId)) repairTree(topics, out.rootId);
  out.nodes = topics.result();
  out.relationships = repairRelationships(out.relationships as unknown);
  return out;
}

// The topics being repaired, by their index in `nodes` order. Documents are values, so a topic
// is copied the first time it changes and sound topics are shared with the input; a document
// without faults keeps its own `nodes` record.
class Topics {
  readonly ids: string[] = [];
  /** The current record of each topic. */
  readonly list: MapNode[] = [];
  private index: Map<string, number> | undefined;
  private copied: Uint8Array = new Uint8Array(0);
  private changed = false;

  constructor(
    private readonly source: unknown,
    rootId: string,
  ) {
    if (typeof source !== "object" || source === null || Array.isArray(source)) {
      this.changed = true;
      return;
    }
    const keys = Object.keys(source);
    this.copied = new Uint8Array(keys.length);
    for (const key of keys) {
      const raw = (source as Record<string, unknown>)[key];
      if (typeof raw !== "object" || raw === null || Array.isArray(raw)) {
        this.changed = true;
        continue;
      }
      const i = this.ids.length;
      this.ids.push(key);
      const limit = key === rootId ? MAX_ROOT_COORDINATE : MAX_COORDINATE;
      if (isSoundTopic(key, raw as Record<string, unknown>, limit)) {
        this.list.push(raw as MapNode);
      } else {
        this.list.push(repairFields(key, raw as Record<string, unknown>, limit));
        this.copied[i] = 1;
        this.changed = true;
      }
      if (!hasSaneSizes(this.list[i])) boundSizes(this.writable(i));
    }
  }

  /** True when an entry of `nodes` was dropped or a topic's own fields were repaired. */
  get repaired(): boolean {
    return this.changed;
  }

  /** The index of the topic `id` names, or -1. */
  indexOf(id: unknown): number {
    if (typeof id !== "string") return -1;
    if (!this.index) {
      this.index = new Map();
      for (let i = 0; i < this.ids.length; i++) this.index.set(this.ids[i], i);
    }
    return this.index.get(id) ?? -1;
  }

  /** Topic `i`, copied on first use, ready to be changed. */
  writable(i: number): MapNode {
    if (this.copied[i] === 0) {
      this.list[i] = { ...this.list[i] };
      this.copied[i] = 1;
      this.changed = true;
    }
    return this.list[i];
  }

  result(): Record<string, MapNode> {
    if (!this.changed) return this.source as Record<string, MapNode>;
    const out: Record<string, MapNode> = {};
    for (let i = 0; i < this.ids.length; i++) setOwn(out, this.ids[i], this.list[i]);
    return out;
  }
}

function isSoundTopic(key: string, raw: Record<string, unknown>, limit: number): boolean {
  return (
    raw.id === key &&
    typeof raw.text === "string" &&
    isFiniteNumber(raw.color) &&
    isSoundPosition(raw.position, limit) &&
    (raw.parentId === null || typeof raw.parentId === "string") &&
    Array.isArray(raw.childIds)
  );
}

// A broken topic is rebuilt with the six members every topic has in front, in their usual order.
function repairFields(key: string, raw: Record<string, unknown>, limit: number): MapNode {
  const { id: _id, text, color, position, parentId, childIds, ...rest } = raw;
  return {
    id: key,
    text: typeof text === "string" ? text : typeof text === "number" ? String(text) : "",
    color: isFiniteNumber(color) ? color : DEFAULT_ROOT_COLOR,
    position: repairPosition(position, limit),
    parentId: typeof parentId === "string" ? parentId : null,
    childIds: Array.isArray(childIds) ? childIds : [],
    ...rest,
  } as MapNode;
}

function isSoundPosition(value: unknown, limit: number): boolean {
  if (typeof value !== "object" || value === null) return false;
  const { dx, dy } = value as Record<string, unknown>;
  return typeof dx === "number" && dx >= -limit && dx <= limit && typeof dy === "number" && dy >= -limit && dy <= limit;
}

function repairPosition(value: unknown, limit: number): MapNode["position"] {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { dx: 0, dy: 0 };
  const { dx, dy } = value as Record<string, unknown>;
  return { ...value, dx: bounded(dx, 0, -limit, limit), dy: bounded(dy, 0, -limit, limit) };
}

// A topic's optional sizes, each with its sane range; the picture box has its own bound below.
const SIZE_RANGES = [
  ["fontSize", MAX_FONT_SIZE],
  ["borderWidth", MAX_STROKE_WIDTH],
  ["imageWidth", MAX_PICTURE_SIDE],
  ["imageHeight", MAX_PICTURE_SIDE],
] as const;

// The quick check of every topic: true unless an optional size is a number out of its range.
function hasSaneSizes(node: MapNode): boolean {
  for (const [field, max] of SIZE_RANGES) {
    const value = node[field];
    if (typeof value === "number" && !(value >= 0 && value <= max)) return false;
  }
  return true;
}

// A size that is not finite is dropped, so that it means its default; a negative one becomes 0
// (which the sizing also reads as the default) and one above its range is clamped, except the
// picture box, which is scaled as a whole.
function boundSizes(node: MapNode): void {
  for (const [field, max] of SIZE_RANGES) {
    const value = node[field];
    if (typeof value !== "number") continue;
    if (!Number.isFinite(value)) delete node[field];
    else if (value < 0) node[field] = 0;
    else if (value > max && field !== "imageWidth" && field !== "imageHeight") node[field] = max;
  }
  boundPicture(node);
}

// The box is bounded on the width first, then on the height; the other side keeps the aspect,
// rounded half up (400 × 300 gives 200 × 150, 300 × 600 gives 100 × 200).
function boundPicture(node: MapNode): void {
  if (isFiniteNumber(node.imageWidth) && node.imageWidth > MAX_PICTURE_SIDE) {
    if (isFiniteNumber(node.imageHeight)) {
      node.imageHeight = Math.round(node.imageHeight * (MAX_PICTURE_SIDE / node.imageWidth));
    }
    node.imageWidth = MAX_PICTURE_SIDE;
  }
  if (isFiniteNumber(node.imageHeight) && node.imageHeight > MAX_PICTURE_SIDE) {
    if (isFiniteNumber(node.imageWidth)) {
      node.imageWidth = Math.round(node.imageWidth * (MAX_PICTURE_SIDE / node.imageHeight));
    }
    node.imageHeight = MAX_PICTURE_SIDE;
  }
}

// The quick check that passes every document the editor wrote: walking down from the root and
// the floating topics reaches each topic exactly once, through a parent its parentId names.
// When every listed child names its lister as parent, a topic can only be listed twice within
// one list, so the walk needs no visited set: it cannot meet a topic twice or run round a cycle
// (a cycle is never reached from a topic without parent), and counting tells whether it reached all.
function isSoundTree(nodes: Record<string, MapNode>, list: readonly MapNode[], rootId: string): boolean {
  const root = Object.hasOwn(nodes, rootId) ? nodes[rootId] : undefined;
  if (root && root.parentId !== null) return false;
  let reached = 0;
  const stack: MapNode[] = [];
  for (const node of list) {
    if (node.parentId !== null) continue;
    reached++;
    stack.push(node);
  }
  while (stack.length > 0) {
    const parent = stack.pop()!;
    const children = parent.childIds;
    if (hasRepeats(children)) return false;
    for (let j = 0; j < children.length; j++) {
      const id = children[j];
      if (typeof id !== "string") return false;
      // An inherited member ("constructor") is no record with this parentId, so no own check is needed.
      const child = nodes[id] as MapNode | undefined;
      if (typeof child !== "object" || child === null || child.parentId !== parent.id) return false;
      reached++;
      stack.push(child);
    }
  }
  return reached === list.length;
}

function hasRepeats(ids: readonly unknown[]): boolean {
  if (ids.length > 16) return new Set(ids).size !== ids.length;
  for (let i = 1; i < ids.length; i++) {
    for (let j = 0; j < i; j++) if (ids[i] === ids[j]) return true;
  }
  return false;
}

// Per-topic marks live in typed arrays by index, so that a map of 50,000 topics is checked
// without a string lookup per mark.
function repairTree(topics: Topics, rootId: string): void {
  const { ids, list } = topics;
  const n = ids.length;
  const parentOf = new Int32Array(n);
  for (let i = 0; i < n; i++) parentOf[i] = topics.indexOf(list[i].parentId);

  // Children by index, leaving out ids that name no topic, name the topic itself or repeat.
  // The parent that keeps each listed topic: the one its parentId names when that one lists it,
  // otherwise the first that lists it.
  const first = new Int32Array(n + 1);
  const children: number[] = [];
  const owner = new Int32Array(n).fill(-1);
  const lastListedBy = new Int32Array(n).fill(-1);
  for (let i = 0; i < n; i++) {
    first[i] = children.length;
    const listed = list[i].childIds;
    for (let j = 0; j < listed.length; j++) {
      const c = topics.indexOf(listed[j]);
      if (c < 0 || c === i || lastListedBy[c] === i) continue;
      lastListedBy[c] = i;
      children.push(c);
      if (parentOf[c] === i || owner[c] < 0) owner[c] = i;
    }
  }
  first[n] = children.length;

  // A topic listed nowhere whose parent link names a topic rejoins that topic's children.
  const rootIndex = topics.indexOf(rootId);
  const appended = new Map<number, number[]>();
  for (let i = 0; i < n; i++) {
    const p = parentOf[i];
    if (owner[i] >= 0 || i === rootIndex || p < 0 || p === i) continue;
    owner[i] = p;
    const extra = appended.get(p);
    if (extra) extra.push(i);
    else appended.set(p, [i]);
  }

  const visited = new Uint8Array(n);
  const stack: number[] = [];
  const kept: number[] = [];
  const take = (c: number, p: number): void => {
    if (owner[c] !== p || visited[c] === 1) return;
    visited[c] = 1;
    if (parentOf[c] !== p) topics.writable(c).parentId = ids[p];
    kept.push(c);
  };
  const walkFrom = (start: number): void => {
    visited[start] = 1;
    if (list[start].parentId !== null) topics.writable(start).parentId = null;
    stack.push(start);
    while (stack.length > 0) {
      const p = stack.pop()!;
      kept.length = 0;
      for (let j = first[p]; j < first[p + 1]; j++) take(children[j], p);
      const extra = appended.get(p);
      if (extra) for (const c of extra) take(c, p);
      // `kept` follows the listed order, so the list is unchanged when nothing was left out.
      if (extra || kept.length !== list[p].childIds.length) topics.writable(p).childIds = kept.map((c) => ids[c]);
      for (let j = kept.length - 1; j >= 0; j--) stack.push(kept[j]);
    }
  };
  if (rootIndex >= 0) walkFrom(rootIndex);
  for (let i = 0; i < n; i++) if (visited[i] === 0 && owner[i] < 0) walkFrom(i);
  for (let i = 0; i < n; i++) if (visited[i] === 0) walkFrom(i);
}

// Cross-links to missing topics stay until the first commit removes them; entries that are not
// records could not even be checked there, so they go now.
function repairRelationships(list: unknown): Relationship[] {
  if (!Array.isArray(list)) return [];
  const isRecord = (r: unknown) => typeof r === "object" && r !== null && !Array.isArray(r);
  return list.every(isRecord) ? [...list] : list.filter(isRecord);
}

// A number in [min, max] as it is, a finite one outside clamped to the nearer end, anything else
// (not a number, NaN, ±Infinity) the fallback.
function bounded(value: unknown, fallback: number, min: number, max: number): number {
  if (!isFiniteNumber(value)) return fallback;
  return value < min ? min : value > max ? max : value;
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

// Automatic layout of the root's tree. The root stays put and everything it reaches is placed
// relative to it; floating topics, descendants of collapsed topics and (in the radial layout)
// everything below the root's children keep their positions.
import { childIdsOf, getNode, getRoot, recordKeys, rememberChange, rememberKeys } from "./access";
import { cacheRun, keepCache, type LayoutCache } from "./layoutCache";
import { layoutSizesInto, type TextMeasurer } from "./metrics";
import type { MapDocument, MapNode, NodePosition } from "./model";
import { setOwn } from "./subtree";
import { Buffers } from "./scratch";

/** Distance added between the facing box edges of a parent and its child. */
export const EDGE_GAP_HORIZONTAL = 40;
export const EDGE_GAP_VERTICAL = 20;
const MIN_RADIUS = 180;
const NONE: readonly string[] = [];
/**
 * The arrays of a run (sizes, extents, positions), kept between runs: a run fills every one it
 * reads before reading it and hands out no array it holds, so no answer depends on an earlier run.
 */
const scratch = new Buffers();

/**
 * The document with the root's tree placed in layout `layoutId` (0 left to right, 1 right to left,
 * 2 top to bottom, 3 bottom to top, 4 radial) and `layout` set to it. Any other id moves nothing;
 * a document without its root topic comes back as it is. Without a measurer, titles are measured
 * by the code-unit estimate. Only positions change: every other topic keeps its record.
 */
export function layoutDocument(doc: MapDocument, layoutId: number, measurer?: TextMeasurer | null): MapDocument {
  return layout(doc, layoutId, measurer, false);
}

/**
 * `layoutDocument` for a document whose `nodes` record the caller has just built and shares with
 * no one: the moved topics are written into that record instead of a copy of it, which saves
 * copying every topic of a large map once more per edit.
 */
export function layoutFreshDocument(doc: MapDocument, layoutId: number, measurer?: TextMeasurer | null): MapDocument {
  return layout(doc, layoutId, measurer, true);
}

/**
 * Keeps the cache of a run of `doc` for the next edit when that run would move no topic, without
 * changing the document; true when `doc.nodes` now has a cache. A record no run of this session
 * wrote (a state of a history restored from a backup, brought back by undo) or whose cache was let
 * go has none, and every edit from it would lay the whole map out again; once it has one, the edit
 * lays out what it changes.
 */
export function keepCacheIfSettled(doc: MapDocument, layoutId: number, measurer?: TextMeasurer | null): boolean {
  const root = getRoot(doc);
  if (!root || !isTreeLayout(layoutId)) return false;
  const placed = placeTree(doc, root, positionOf(root), layoutId, measurer, true);
  if (!placed.cache) return false;
  keepCache(doc.nodes, placed.cache);
  return true;
}

function layout(doc: MapDocument, layoutId: number, measurer: TextMeasurer | null | undefined, fresh: boolean): MapDocument {
  const root = getRoot(doc);
  if (!root) return doc;
  const origin = positionOf(root);
  let placed: Placement | null = null;
  if (isTreeLayout(layoutId)) placed = placeTree(doc, root, origin, layoutId, measurer);
  else if (layoutId === 4) placed = placeRadial(doc, root, origin);

  const out: MapDocument = { ...doc };
  // An absent `layout` stays absent when the caller passes no id either.
  if (!(layoutId === undefined && !Object.hasOwn(doc, "layout"))) out.layout = layoutId;
  if (placed) {
    const nodes = applyPositions(doc.nodes, placed, fresh);
    if (nodes) out.nodes = nodes;
    // The positions written are the ones the cache holds, so it describes the record handed out.
    if (placed.cache) keepCache(out.nodes, placed.cache);
  }
  return out;
}

/** Topics placed by a run, with their new centres at equal indices. */
interface Placement {
  nodes: MapNode[];
  ids: string[];
  x: Float64Array;
  y: Float64Array;
  /** What an incremental run needs from this one; only a sound tree of layouts 0–3 leaves it. */
  cache?: LayoutCache;
}

/** Layouts 0–3, which place the whole tree (as opposed to the radial layout and unknown ids). */
export function isTreeLayout(layoutId: number): boolean {
  return layoutId === 0 || layoutId === 1 || layoutId === 2 || layoutId === 3;
}

/** Whether a layout places children beside (layouts 0, 1) or below and above (2, 3) their parent. */
export function isHorizontal(layoutId: number): boolean {
  return layoutId === 0 || layoutId === 1;
}

/** +1 when children go right or down, −1 when they go left or up. */
export function directionOf(layoutId: number): number {
  return layoutId === 0 || layoutId === 2 ? 1 : -1;
}

/**
 * Layouts 0–3. Horizontal layouts stack children vertically beside the parent; the sign is +1
 * when children go right (or down). The tree is gathered breadth-first from the root, each topic once:
 * a child id that names no topic, or a topic already reached through another parent or a cycle,
 * counts as a child of extent 0 and is not placed. Children always get higher indices than their
 * parent, so extents are summed in one backward pass and positions set in one forward pass.
 */
function placeTree(
  doc: MapDocument,
  root: MapNode,
  origin: NodePosition,
  layoutId: number,
  measurer: TextMeasurer | null | undefined,
  settledOnly = false,
): Placement {
  const horizontal = isHorizontal(layoutId);
  const sign = directionOf(layoutId);
  const spacingH = spacing(doc.nodeSpacingH, 200);
  const spacingV = spacing(doc.nodeSpacingV, 50);
  const gap = horizontal ? spacingV : spacingH; // between sibling bands
  const minDistance = horizontal ? spacingH : spacingV; // parent to child, centre to centre
  const edgeGap = horizontal ? EDGE_GAP_HORIZONTAL : EDGE_GAP_VERTICAL;

  // A sound tree is gathered without bookkeeping; the first sign of a broken one (a child that
  // names another parent, a repeated child) starts the gather over with a visited set.
  const sound = gatherTree(doc, root, false);
  const tree = sound ?? gatherTree(doc, root, true)!;
  const { ids, nodes, first, count, kids } = tree;

  // Each topic is measured once per run, after the gather has settled.
  const n = nodes.length;
  const widths = scratch.float("widths", n);
  const heights = scratch.float("heights", n);
  layoutSizesInto(nodes, measurer, widths, heights);
  const across = horizontal ? heights : widths; // size along the sibling axis
  const along = horizontal ? widths : heights; // size along the parent-to-child axis

  const extent = scratch.float("extent", n);
  const band = scratch.float("band", n); // children's extents plus the gaps between them
  for (let i = n - 1; i >= 0; i--) {
    if (count[i] === 0) {
      extent[i] = across[i];
      band[i] = 0;
      continue;
    }
    // Extents summed in sibling order, then the gaps: always the same additions in the same
    // order, so the same map lands on the same doubles.
    let total = 0;
    for (let k = first[i], end = k + count[i]; k < end; k++) if (kids[k] >= 0) total += extent[kids[k]];
    band[i] = total + gap * (count[i] - 1);
    extent[i] = Math.max(band[i], across[i]);
  }

  // a = position along the parent-to-child axis, b = position along the sibling axis.
  const a = scratch.float("a", n);
  const b = scratch.float("b", n);
  a[0] = horizontal ? origin.dx : origin.dy;
  b[0] = horizontal ? origin.dy : origin.dx;
  for (let i = 0; i < n; i++) {
    if (count[i] === 0) continue;
    let cursor = b[i] - band[i] / 2;
    const half = along[i] / 2;
    for (let k = first[i], end = k + count[i]; k < end; k++) {
      const c = kids[k];
      if (c < 0) {
        cursor += gap;
        continue;
      }
      a[c] = a[i] + sign * Math.max(minDistance, half + along[c] / 2 + edgeGap);
      b[c] = cursor + extent[c] / 2;
      cursor += extent[c] + gap;
    }
  }
  const placement: Placement = horizontal ? { nodes, ids, x: a, y: b } : { nodes, ids, x: b, y: a };
  // Only a sound tree is cached: an incremental run checks the edges an edit touches, which
  // tells nothing about a tree that was broken to begin with.
  if (sound && !(settledOnly && !settled(placement))) {
    const settings = { layoutId, measurer: measurer ?? null, spacingH, spacingV, rootId: doc.rootId };
    placement.cache = cacheRun(settings, ids, { width: widths, height: heights, extent, band, a, b }, tree.missing);
  }
  return placement;
}

/** Whether every placed topic already stands where the run placed it. */
function settled(placement: Placement): boolean {
  const { nodes, x, y } = placement;
  for (let i = 0; i < nodes.length; i++) {
    const old = nodes[i].position as NodePosition | undefined;
    if (!old || old.dx !== x[i] || old.dy !== y[i]) return false;
  }
  return true;
}

/** The root's tree in breadth-first order, with child lists by index. */
interface Tree {
  ids: string[];
  nodes: MapNode[];
  /** Topic i's children are kids[first[i]] … kids[first[i] + count[i] − 1]: indices of topics,
   * or −1 for an id that is not placed. */
  first: number[];
  count: number[];
  kids: number[];
  /** Pairs of a placed topic and a child id it lists that names no topic. */
  missing: [string, string][];
}

/**
 * Gathers the tree below the root. With `checked`, a visited set
 * places every topic once whatever the child lists say. Without it, a child is taken only from
 * the parent its `parentId` names, which reaches each topic at most once: only a cycle through
 * the root could come back, and the root is never taken as a child. Any other listing of an
 * existing topic, or a child listed twice, answers null.
 */
function gatherTree(doc: MapDocument, root: MapNode, checked: boolean): Tree | null {
  return checked ? gatherChecked(doc, root) : gatherSound(doc, root);
}

function gatherSound(doc: MapDocument, root: MapNode): Tree | null {
  const rootId = doc.rootId;
  const ids: string[] = [rootId];
  const nodes: MapNode[] = [root];
  const tree: Tree = { ids, nodes, first: [], count: [], kids: [], missing: [] };
  const { first, count, kids } = tree;
  // Direct lookups: a name that only Object.prototype answers gives a function, or for
  // "__proto__" a record without this parentId, and either sends the gather to the checked path.
  const record = doc.nodes as unknown as Record<string, unknown>;

  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    const parentId = ids[i];
    first.push(kids.length);
    const listed = node.isCollapsed ? NONE : (node.childIds as unknown);
    if (!Array.isArray(listed) || listed.length === 0) {
      count.push(0);
      continue;
    }
    const childIds = listed as readonly unknown[];
    count.push(childIds.length);
    if (childIds.length > 1 && hasRepeats(childIds)) return null;
    for (let k = 0; k < childIds.length; k++) {
      const childId = childIds[k];
      if (typeof childId !== "string") return null;
      const child = record[childId] as MapNode | undefined;
      if (child === undefined) {
        kids.push(-1);
        tree.missing.push([parentId, childId]);
        continue;
      }
      // The root names no parent in a sound tree, so it is never taken as a child here.
      if (typeof child !== "object" || child === null || child.parentId !== parentId || childId === rootId) return null;
      kids.push(nodes.length);
      ids.push(childId);
      nodes.push(child);
    }
  }
  return tree;
}

function gatherChecked(doc: MapDocument, root: MapNode): Tree {
  const ids: string[] = [doc.rootId];
  const nodes: MapNode[] = [root];
  const tree: Tree = { ids, nodes, first: [], count: [], kids: [], missing: [] };
  const { first, count, kids } = tree;
  const seen = new Set<string>(ids);

  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    first.push(kids.length);
    const childIds = node.isCollapsed ? NONE : childIdsOf(node);
    count.push(childIds.length);
    for (let k = 0; k < childIds.length; k++) {
      const childId = childIds[k];
      const child = seen.has(childId) ? undefined : getNode(doc, childId);
      if (child) {
        seen.add(childId);
        kids.push(nodes.length);
        ids.push(childId);
        nodes.push(child);
      } else {
        kids.push(-1);
      }
    }
  }
  return tree;
}

// Whether a child list names an id twice; short lists are compared pairwise.
export function hasRepeats(list: readonly unknown[]): boolean {
  if (list.length > 16) return new Set(list).size !== list.length;
  for (let k = 1; k < list.length; k++) for (let j = 0; j < k; j++) if (list[j] === list[k]) return true;
  return false;
}

/** Layout 4: the root's existing children, each once, evenly on a circle, the first to the right. */
function placeRadial(doc: MapDocument, root: MapNode, origin: NodePosition): Placement {
  const ids: string[] = [];
  const nodes: MapNode[] = [];
  const seen = new Set<string>([doc.rootId]);
  for (const childId of childIdsOf(root)) {
    const child = seen.has(childId) ? undefined : getNode(doc, childId);
    if (!child) continue;
    seen.add(childId);
    ids.push(childId);
    nodes.push(child);
  }
  const r = Math.max(spacing(doc.nodeSpacingH, 200), MIN_RADIUS);
  const count = nodes.length;
  const x = new Float64Array(count);
  const y = new Float64Array(count);
  for (let i = 0; i < count; i++) {
    const angle = (2 * Math.PI * i) / count;
    x[i] = origin.dx + Math.cos(angle) * r;
    y[i] = origin.dy + Math.sin(angle) * r;
  }
  return { nodes, ids, x, y };
}

/**
 * A new `nodes` record with the placed topics copied under their new positions, or null when no
 * position changed; with `fresh`, the source record itself takes the moved topics. Topics that
 * keep their position keep their identity, so views memoised on a topic record redraw only what
 * moved.
 */
function applyPositions(
  source: Record<string, MapNode>,
  placed: Placement,
  fresh: boolean,
): Record<string, MapNode> | null {
  let out: Record<string, MapNode> | null = fresh ? source : null;
  const moved: string[] = [];
  for (let i = 0; i < placed.nodes.length; i++) {
    const node = placed.nodes[i];
    const old = node.position as NodePosition | undefined;
    const dx = placed.x[i];
    const dy = placed.y[i];
    if (old && old.dx === dx && old.dy === dy) continue;
    if (out === null) out = copyRecord(source);
    setOwn(out, placed.ids[i], withPosition(node, old, dx, dy));
    moved.push(placed.ids[i]);
  }
  if (out !== null) rememberChange(out, source, moved, true);
  return out;
}

/**
 * A copy of `node` at (dx, dy), its other position members kept. Spreading and then assigning
 * is the same copy as `{ ...node, position }` but takes the engine's fast clone, about twice as
 * quick for thousands of topics.
 */
export function withPosition(node: MapNode, old: NodePosition | undefined, dx: number, dy: number): MapNode {
  let position: NodePosition;
  if (typeof old === "object" && old !== null) {
    position = { ...old };
    position.dx = dx;
    position.dy = dy;
  } else {
    position = { dx, dy };
  }
  const copy = { ...node };
  copy.position = position;
  return copy;
}

// The engines copy a record of thousands of topics fastest in opposite ways: V8 key by key, three
// or four times faster than spreading it; JavaScriptCore by spreading it. Each copy made from the
// last with one topic changed, as edits make them: at 10,000 topics V8 1.6-2.1 ms key by key
// against 6-7 spread, JavaScriptCore 3.7 against 2.6-3.2; at 50,000 V8 9-17 against 33-40,
// JavaScriptCore 16-26 against 11-13. The page says which engine it runs in.
let copyBySpreading = false;

/** Makes `copyRecord` spread records (JavaScriptCore's fast way) or copy them key by key (V8's). */
export function copyRecordsBySpreading(on: boolean): void {
  copyBySpreading = on;
}

/** A copy of a `nodes` record, members in the same order (a member named "__proto__" included). */
export function copyRecord(source: Record<string, MapNode>): Record<string, MapNode> {
  const keys = recordKeys(source);
  let out: Record<string, MapNode>;
  if (copyBySpreading) {
    out = { ...source };
  } else {
    out = {};
    for (let i = 0; i < keys.length; i++) setOwn(out, keys[i], source[keys[i]]);
  }
  rememberKeys(out, keys);
  return out;
}

// A root without a usable position is placed at (0, 0) rather than spreading NaN through the tree.
export function positionOf(node: MapNode): NodePosition {
  const p = node.position as Partial<NodePosition> | undefined;
  return { dx: finite(p?.dx, 0), dy: finite(p?.dy, 0) };
}

// Spacing from a file may be missing or not a number; the defaults keep the layout sane.
export function spacing(value: unknown, fallback: number): number {
  return finite(value, fallback);
}

function finite(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

// Layout after an edit at the cost of what the edit can move. A full run gathers the whole tree,
// sizes every topic and sums every extent; after an edit only the changed topics, the ancestors
// whose extents they change and the subtrees whose place changes need any work. This run starts
// from what the previous run left (core/layoutCache.ts), learns which topics join or leave the tree
// (core/layoutMembership.ts) and redoes exactly that part, with the same formulas in the same order
// as the full run, so that both land on the same doubles.
import { changedIdsSince, rememberChange, topicIn } from "./access";
import { cacheAt, dropCache, keepCache, keptCaches, noteMissing, RunRecorder, slotOf, type LayoutCache } from "./layoutCache";
import { directionOf, EDGE_GAP_HORIZONTAL, EDGE_GAP_VERTICAL, isHorizontal, isTreeLayout, keepCacheIfSettled, positionOf, spacing, withPosition } from "./layout";
import { childList, childrenOf, TreeScan } from "./layoutMembership";
import { layoutSizeOf, type TextMeasurer } from "./metrics";
import type { MapDocument, MapNode } from "./model";
import { setOwn } from "./subtree";

const NONE: readonly unknown[] = [];
/** Below this many changed topics the run is always worth trying, whatever the map's size. */
const FEW_CHANGES = 64;
/** Records found to hold positions that a full run would change, so not to be laid out again to see. */
const unsettled = new WeakSet<object>();

/** A layout computed from the previous one, and the topics whose position it changed. */
export interface IncrementalLayout {
  document: MapDocument;
  moved: string[];
}

/**
 * What `layoutFreshDocument(next, layoutId, measurer)` answers, found from the run that laid out
 * `prev`: `next.nodes` holds `prev`'s topics except those named in `changed` (replaced, added or
 * removed) and is written into. Null when that cannot be told cheaply (no run of `prev` with this
 * layout, measurer and spacing is known and a run of it would move topics, the root moved, the tree
 * is broken, the radial layout, too many changes); the caller then lays the map out in full.
 */
export function layoutAfterChange(
  prev: MapDocument,
  next: MapDocument,
  changed: Iterable<string>,
  layoutId: number,
  measurer?: TextMeasurer | null,
): IncrementalLayout | null {
  const prevNodes = prev.nodes as unknown;
  const after = next.nodes as unknown;
  if (typeof prevNodes !== "object" || prevNodes === null || typeof after !== "object" || after === null || after === prevNodes) return null;
  let found = cacheFor(prevNodes, changed);
  if (found === null && !unsettled.has(prevNodes)) {
    // Tried once per record: a map whose topics stand elsewhere stays so until an edit lays it out.
    if (keepCacheIfSettled(prev, layoutId, measurer)) found = cacheFor(prevNodes, changed);
    else unsettled.add(prevNodes);
  }
  if (found === null) return null;
  const { cache, before, ids } = found;
  if (!fits(cache, next, layoutId, measurer) || ids.size > changeLimit(cache)) return null;

  const run = new Relayout(cache, before as Record<string, MapNode>, next, ids, measurer);
  let moved: string[] | null = null;
  try {
    moved = run.update();
  } finally {
    // A run that gave up after it began to rewrite the cache leaves it describing neither record.
    if (moved === null && run.touched) dropCache(cache);
  }
  if (moved === null) return null;
  run.recorder.finish();
  keepCache(after, cache);
  return { document: { ...next, layout: layoutId }, moved };
}

/**
 * The cache to start from, the record it describes and the ids that differ between that record
 * and the new one. Usually `prev`'s own cache; but undo and redo restore a record built from the
 * current one without laying it out, and the record then knows which topics it replaced: the
 * next edit starts from the cache of the record it was built from, with those topics changed too.
 */
function cacheFor(prevNodes: object, changed: Iterable<string>): { cache: LayoutCache; before: object; ids: Set<string> } | null {
  const own = cacheAt(prevNodes);
  if (own !== undefined) return { cache: own, before: prevNodes, ids: new Set(changed) };
  for (const [cache, owner] of keptCaches()) {
    // More changes than the run takes on (counted with repeats, twice over) are not gathered.
    const since = changedIdsSince(owner, prevNodes, 2 * changeLimit(cache));
    if (since === null) continue;
    const ids = new Set(since);
    for (const id of changed) ids.add(id);
    return { cache, before: owner, ids };
  }
  return null;
}

/** The most changed topics a run starts from; past them the full run costs no more. */
function changeLimit(cache: LayoutCache): number {
  return Math.max(FEW_CHANGES, cache.placed >> 2);
}

/** Whether the cached run used what laying out `next` would use, and left the root where it stands. */
function fits(cache: LayoutCache, next: MapDocument, layoutId: number, measurer: TextMeasurer | null | undefined): boolean {
  if (!isTreeLayout(layoutId) || layoutId !== cache.layoutId || (measurer ?? null) !== cache.measurer) return false;
  if (!Object.is(spacing(next.nodeSpacingH, 200), cache.spacingH) || !Object.is(spacing(next.nodeSpacingV, 50), cache.spacingV)) return false;
  if (next.rootId !== cache.rootId) return false;
  const root = topicIn(next.nodes, cache.rootId);
  const slot = slotOf(cache, cache.rootId);
  if (root === undefined || slot === undefined) return false;
  const origin = positionOf(root);
  const horizontal = isHorizontal(layoutId);
  return Object.is(cache.a[slot], horizontal ? origin.dx : origin.dy) && Object.is(cache.b[slot], horizontal ? origin.dy : origin.dx);
}

/** One incremental run; `update` answers the moved topics, or null to give up. */
class Relayout {
  /** Set once the cache has begun to change. */
  touched = false;
  /** What the run writes into the cache, for undo and redo to step across. */
  readonly recorder: RunRecorder;
  private readonly nodes: Record<string, MapNode>;
  private readonly before: Record<string, MapNode>;
  private readonly rootId: string;
  private readonly horizontal: boolean;
  private readonly depthMemo = new Map<string, number>();

  constructor(
    private readonly cache: LayoutCache,
    before: Record<string, MapNode>,
    next: MapDocument,
    private readonly changed: ReadonlySet<string>,
    private readonly measurer: TextMeasurer | null | undefined,
  ) {
    this.nodes = next.nodes;
    this.before = before;
    this.rootId = cache.rootId;
    this.horizontal = isHorizontal(cache.layoutId);
    this.recorder = new RunRecorder(cache);
  }

  update(): string[] | null {
    const { cache, changed, nodes, before } = this;

    const change = new TreeScan(cache, before, nodes, changed).scan();
    if (change === null) return null;
    const { leaving, entering, examined, missing } = change;
    const joined = new Set(entering);

    // From here on the cache changes: membership first, then sizes and extents, then places.
    this.touched = true;
    const recorder = this.recorder;
    for (const id of leaving) recorder.free(id, this.slotOf(id)!);
    for (const [childId, listerId] of missing) noteMissing(cache, childId, listerId);
    for (const id of entering) recorder.take(id);

    const marks = new Marks();
    const mark = (id: string): boolean => {
      if (marks.has(id)) return true;
      const depth = this.depthOf(id);
      if (depth < 0) return false;
      marks.add(id, depth);
      return true;
    };
    for (const id of changed) {
      if (!this.hasSlot(id)) continue;
      this.measure(id);
      // Its parent re-places its children: the topic's own size sets its distance from it.
      if (!mark(id) || (id !== this.rootId && !mark(nodes[id].parentId as string))) return null;
    }
    for (const id of entering) {
      if (!changed.has(id)) this.measure(id);
      if (!mark(id)) return null;
    }
    for (const id of examined) if (!mark(id)) return null;
    for (const id of leaving) {
      const parentId = before[id].parentId as string;
      if (this.hasSlot(parentId) && !mark(parentId)) return null;
    }

    // Extents, deepest first; a topic whose extent comes out unchanged stops the climb.
    const order = this.sumExtents(marks, joined, mark);
    if (order === null) return null;
    return this.place(order, joined);
  }

  /** Sums extents and bands of the marked topics, deepest first; answers them in that order. */
  private sumExtents(marks: Marks, joined: ReadonlySet<string>, mark: (id: string) => boolean): string[] | null {
    const { cache, nodes } = this;
    const { extent, band } = cache;
    const across = this.horizontal ? cache.height : cache.width;
    const gap = this.horizontal ? cache.spacingV : cache.spacingH;
    const record = nodes as unknown as Record<string, unknown>;
    const order: string[] = [];
    for (let depth = marks.deepest(); depth >= 0; depth--) {
      for (const id of marks.at(depth)) {
        const s = this.slotOf(id)!;
        const listed = childList(nodes, id);
        this.recorder.size(s);
        let sum: number;
        if (listed.length === 0) {
          sum = across[s];
          band[s] = 0;
        } else {
          // The same additions in the same order as the full run.
          let total = 0;
          for (const childId of listed) {
            if (record[childId as string] === undefined) continue;
            const c = this.slotOf(childId as string);
            if (c === undefined) return null;
            total += extent[c];
          }
          band[s] = total + gap * (listed.length - 1);
          sum = Math.max(band[s], across[s]);
        }
        const grew = joined.has(id) || !Object.is(sum, extent[s]);
        extent[s] = sum;
        order.push(id);
        if (grew && id !== this.rootId && !mark(nodes[id].parentId as string)) return null;
      }
    }
    return order;
  }

  /**
   * Re-places the children of the marked topics, shallowest first, and the subtree of every topic
   * that moves, with the full run's formulas; writes moved topics into the record.
   */
  private place(order: readonly string[], joined: ReadonlySet<string>): string[] {
    const { cache, nodes, horizontal } = this;
    const { extent, band, a, b } = cache;
    const along = horizontal ? cache.width : cache.height;
    const gap = horizontal ? cache.spacingV : cache.spacingH;
    const minDistance = horizontal ? cache.spacingH : cache.spacingV;
    const edgeGap = horizontal ? EDGE_GAP_HORIZONTAL : EDGE_GAP_VERTICAL;
    const sign = directionOf(cache.layoutId);
    const record = nodes as unknown as Record<string, unknown>;
    const moved: string[] = [];
    // The topic's record with its place written, which the record then holds.
    const settle = (id: string, s: number, node: MapNode): MapNode => {
      const old = node.position as MapNode["position"] | undefined;
      const dx = horizontal ? a[s] : b[s];
      const dy = horizontal ? b[s] : a[s];
      if (old && old.dx === dx && old.dy === dy) return node;
      const placed = withPosition(node, old, dx, dy);
      setOwn(nodes, id, placed);
      moved.push(id);
      return placed;
    };

    // A slot whose children this run has placed carries the run's number.
    const pass = (cache.pass = (cache.pass + 1) >>> 0 || 1);
    const placedIn = cache.placedIn;
    const anyJoined = joined.size > 0;
    // Topics whose children are to be placed, with their slots and records: a moved topic is
    // found once, when its parent places it, rather than again when its own children are placed.
    const stackSlots: number[] = [];
    const stackNodes: MapNode[] = [];
    for (let k = order.length - 1; k >= 0; k--) {
      stackSlots.push(this.slotOf(order[k])!);
      stackNodes.push(nodes[order[k]]);
      while (stackSlots.length > 0) {
        const s = stackSlots.pop()!;
        const node = stackNodes.pop()!;
        if (placedIn[s] === pass) continue;
        placedIn[s] = pass;
        const listed = childrenOf(node);
        if (listed.length === 0) continue;
        let cursor = b[s] - band[s] / 2;
        const half = along[s] / 2;
        for (const childId of listed) {
          const child = record[childId as string] as MapNode | undefined;
          if (child === undefined) {
            cursor += gap;
            continue;
          }
          const c = this.slotOf(childId as string)!;
          const childA = a[s] + sign * Math.max(minDistance, half + along[c] / 2 + edgeGap);
          const childB = cursor + extent[c] / 2;
          cursor += extent[c] + gap;
          if (Object.is(childA, a[c]) && Object.is(childB, b[c]) && !(anyJoined && joined.has(childId as string))) continue;
          this.recorder.place(c);
          a[c] = childA;
          b[c] = childB;
          stackSlots.push(c);
          stackNodes.push(settle(childId as string, c, child));
        }
      }
    }
    // A changed topic may carry a position other than its place even where nothing moved.
    for (const id of this.changed) {
      const s = this.slotOf(id);
      if (s !== undefined) settle(id, s, nodes[id]);
    }
    // The views learn which topics the record replaced since the edit built it, as from a full run.
    rememberChange(nodes, nodes, moved, true);
    return moved;
  }

  /** The topic's slot: before the membership changes, a topic of the old tree has one; after, of the new. */
  private slotOf(id: string): number | undefined {
    return slotOf(this.cache, id);
  }

  private hasSlot(id: string): boolean {
    return slotOf(this.cache, id) !== undefined;
  }

  private measure(id: string): void {
    const size = layoutSizeOf(this.nodes[id], id === this.rootId, this.measurer);
    const s = this.slotOf(id)!;
    this.recorder.size(s);
    this.cache.width[s] = size.w;
    this.cache.height[s] = size.h;
  }

  /** Depth of a placed topic below the root, or −1 when its parents do not lead there. */
  private depthOf(start: string): number {
    const memo = this.depthMemo;
    const chain: string[] = [];
    let id = start;
    let depth = memo.get(id);
    while (depth === undefined) {
      if (id === this.rootId) {
        depth = 0;
        break;
      }
      if (chain.length > this.cache.placed) return -1;
      chain.push(id);
      const parentId = topicIn(this.nodes, id)?.parentId;
      if (typeof parentId !== "string") return -1;
      id = parentId;
      depth = memo.get(id);
    }
    for (let k = chain.length - 1; k >= 0; k--) memo.set(chain[k], ++depth);
    return memo.get(start) ?? depth;
  }
}

/** Topics marked for their extents to be summed again, by depth. */
class Marks {
  private readonly byDepth: string[][] = [];
  private readonly marked = new Set<string>();

  has(id: string): boolean {
    return this.marked.has(id);
  }

  add(id: string, depth: number): void {
    this.marked.add(id);
    (this.byDepth[depth] ??= []).push(id);
  }

  deepest(): number {
    return this.byDepth.length - 1;
  }

  /** The topics marked at `depth`; marks added at other depths meanwhile do not disturb it. */
  at(depth: number): readonly string[] {
    return this.byDepth[depth] ?? NONE as string[];
  }
}

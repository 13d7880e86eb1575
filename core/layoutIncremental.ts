// Layout after an edit at the cost of what the edit can move. A full run gathers the whole tree,
// sizes every topic and sums every extent; after an edit only the changed topics, the ancestors
// whose extents they change and the subtrees whose place changes need any work. This run starts
// from what the previous run left (core/layoutCache.ts) and redoes exactly that part, with the same
// formulas in the same order as the full run, so that both land on the same doubles.
import { changedIdsSince, rememberChange } from "./access";
import { cacheOf, dropCache, freeSlot, keepCache, keptCaches, noteMissing, slotOf, takeSlot, type LayoutCache } from "./layoutCache";
import {
  directionOf, EDGE_GAP_HORIZONTAL, EDGE_GAP_VERTICAL, hasRepeats, isHorizontal, isTreeLayout, positionOf, spacing, withPosition,
} from "./layout";
import { layoutSizeOf, type TextMeasurer } from "./metrics";
import type { MapDocument, MapNode } from "./model";
import { setOwn } from "./subtree";

const NONE: readonly unknown[] = [];
/** Below this many changed topics the run is always worth trying, whatever the map's size. */
const FEW_CHANGES = 64;

/** A layout computed from the previous one, and the topics whose position it changed. */
export interface IncrementalLayout {
  document: MapDocument;
  moved: string[];
}

/**
 * What `layoutFreshDocument(next, layoutId, measurer)` answers, found from the run that laid out
 * `prev`: `next.nodes` holds `prev`'s topics except those named in `changed` (replaced, added or
 * removed) and is written into. Null when that cannot be told cheaply (no run of `prev` with this
 * layout, measurer and spacing is known, the root moved, the tree is broken, the radial layout,
 * too many changes); the caller then lays the map out in full.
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
  const found = cacheFor(prevNodes, changed);
  if (found === null) return null;
  const { cache, before, ids } = found;
  if (!fits(cache, next, layoutId, measurer) || ids.size > Math.max(FEW_CHANGES, cache.placed >> 2)) return null;

  const run = new Relayout(cache, before as Record<string, MapNode>, next, ids, measurer);
  let moved: string[] | null = null;
  try {
    moved = run.update();
  } finally {
    // A run that gave up after it began to rewrite the cache leaves it describing neither record.
    if (moved === null && run.touched) dropCache(before);
  }
  if (moved === null) return null;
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
  const own = cacheOf(prevNodes);
  if (own !== undefined) return { cache: own, before: prevNodes, ids: new Set(changed) };
  for (const [cache, owner] of keptCaches()) {
    const since = changedIdsSince(owner, prevNodes);
    if (since === null) continue;
    const ids = new Set(since);
    for (const id of changed) ids.add(id);
    return { cache, before: owner, ids };
  }
  return null;
}

/** Whether the cached run used what laying out `next` would use, and left the root where it stands. */
function fits(cache: LayoutCache, next: MapDocument, layoutId: number, measurer: TextMeasurer | null | undefined): boolean {
  if (!isTreeLayout(layoutId) || layoutId !== cache.layoutId || (measurer ?? null) !== cache.measurer) return false;
  if (!Object.is(spacing(next.nodeSpacingH, 200), cache.spacingH) || !Object.is(spacing(next.nodeSpacingV, 50), cache.spacingV)) return false;
  if (next.rootId !== cache.rootId) return false;
  const root = own(next.nodes, cache.rootId);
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
  private readonly nodes: Record<string, MapNode>;
  private readonly before: Record<string, MapNode>;
  private readonly rootId: string;
  private readonly horizontal: boolean;
  /** Whether each topic is placed in the new tree, as far as asked. */
  private readonly placedMemo = new Map<string, boolean>();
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
  }

  update(): string[] | null {
    const { cache, changed, nodes, before } = this;

    // Topics that leave the tree: changed topics no longer reached, and the children that
    // changed topics no longer reach, each with what lies below it.
    const leaving = new Set<string>();
    for (const id of changed) {
      if (!this.hasSlot(id)) continue;
      if (!this.placed(id)) this.leave(id, leaving);
      else for (const child of this.oldChildren(id)) if (!this.placed(child)) this.leave(child, leaving);
    }

    // Lists to read again: those of changed topics in the tree, and of the topics that list a
    // changed one that used to name no topic. Every child they name that the old tree did not
    // place joins it, and its own list is read in turn.
    const examine: string[] = [];
    const queued = new Set<string>();
    const queue = (id: string) => {
      if (!queued.has(id)) {
        queued.add(id);
        examine.push(id);
      }
    };
    const missing: [string, string][] = []; // child id, lister
    for (const id of changed) {
      const node = own(nodes, id);
      if (node !== undefined && this.placed(id)) queue(id);
      if (id === this.rootId) continue;
      if (this.hasSlot(id)) {
        // Its old parent lists it still, unless that parent changed too (then it is read again).
        const parentId = before[id].parentId as string;
        if (changed.has(parentId) || !this.placed(parentId)) continue;
        const state = this.childState(parentId, id);
        if (state === BROKEN) return null;
        // Removed, it becomes a child that names no topic; its parent is marked as it leaves.
        if (state === MISSING) missing.push([id, parentId]);
      } else if (node !== undefined) {
        for (const listerId of cache.missing.get(id) ?? NONE) {
          if (changed.has(listerId as string) || !this.placed(listerId as string)) continue;
          const lister = nodes[listerId as string];
          if (!lister.isCollapsed && Array.isArray(lister.childIds) && lister.childIds.includes(id)) queue(listerId as string);
        }
      }
    }
    const entering: string[] = [];
    for (let k = 0; k < examine.length; k++) {
      const id = examine[k];
      const listed = this.childList(id);
      if (listed.length > 1 && hasRepeats(listed)) return null;
      for (const childId of listed) {
        const state = this.childState(id, childId);
        if (state === BROKEN) return null;
        if (state === MISSING) {
          missing.push([childId as string, id]);
        } else if (!this.hasSlot(childId as string)) {
          entering.push(childId as string);
          queue(childId as string);
        } else if (leaving.has(childId as string)) {
          return null; // cannot happen in a sound tree; better safe than wrong
        }
      }
    }

    // Every changed topic the new tree places but the old one did not must have been found under
    // its parent above; one that was not means the notes of missing children fell short.
    const joined = new Set(entering);
    for (const id of changed) if (!this.hasSlot(id) && !joined.has(id) && this.placed(id)) return null;

    // From here on the cache changes: membership first, then sizes and extents, then places.
    this.touched = true;
    for (const id of leaving) freeSlot(cache, id, this.slotOf(id)!);
    for (const [childId, listerId] of missing) noteMissing(cache, childId, listerId);
    for (const id of entering) takeSlot(cache, id);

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
    for (const id of examine) if (!mark(id)) return null;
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
        const listed = this.childList(id);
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
    const settle = (id: string, s: number) => {
      const node = nodes[id];
      const old = node.position as MapNode["position"] | undefined;
      const dx = horizontal ? a[s] : b[s];
      const dy = horizontal ? b[s] : a[s];
      if (old && old.dx === dx && old.dy === dy) return;
      setOwn(nodes, id, withPosition(node, old, dx, dy));
      moved.push(id);
    };

    // A slot whose children this run has placed carries the run's number.
    const pass = (cache.pass = (cache.pass + 1) >>> 0 || 1);
    const placedIn = cache.placedIn;
    const anyJoined = joined.size > 0;
    const stack: string[] = [];
    for (let k = order.length - 1; k >= 0; k--) {
      stack.push(order[k]);
      while (stack.length > 0) {
        const id = stack.pop()!;
        const s = this.slotOf(id)!;
        if (placedIn[s] === pass) continue;
        placedIn[s] = pass;
        const listed = this.childList(id);
        if (listed.length === 0) continue;
        let cursor = b[s] - band[s] / 2;
        const half = along[s] / 2;
        for (const childId of listed) {
          if (record[childId as string] === undefined) {
            cursor += gap;
            continue;
          }
          const c = this.slotOf(childId as string)!;
          const childA = a[s] + sign * Math.max(minDistance, half + along[c] / 2 + edgeGap);
          const childB = cursor + extent[c] / 2;
          cursor += extent[c] + gap;
          if (Object.is(childA, a[c]) && Object.is(childB, b[c]) && !(anyJoined && joined.has(childId as string))) continue;
          a[c] = childA;
          b[c] = childB;
          settle(childId as string, c);
          stack.push(childId as string);
        }
      }
    }
    // A changed topic may carry a position other than its place even where nothing moved.
    for (const id of this.changed) {
      const s = this.slotOf(id);
      if (s !== undefined) settle(id, s);
    }
    // The views learn which topics the record replaced since the edit built it, as from a full run.
    rememberChange(nodes, nodes, moved);
    return moved;
  }

  /** Whether the new tree places `start`: every parent up to the root lists its child and is expanded. */
  private placed(start: string): boolean {
    const { placedMemo: memo, changed, nodes } = this;
    const chain: string[] = [];
    let id = start;
    let answer: boolean;
    for (;;) {
      const known = memo.get(id);
      if (known !== undefined) {
        answer = known;
        break;
      }
      if (id === this.rootId) {
        answer = true;
        break;
      }
      const node = own(nodes, id);
      const parentId = node?.parentId as unknown;
      if (typeof parentId !== "string" || parentId === "") {
        answer = false;
        break;
      }
      // An edge between two unchanged topics is what it was: one the old tree placed still holds;
      // one from a placed parent to a child the old tree left out still fails.
      const unchanged = !changed.has(id) && !changed.has(parentId);
      if (!(unchanged && this.hasSlot(id))) {
        if ((unchanged && this.hasSlot(parentId)) || !this.lists(parentId, id)) {
          answer = false;
          break;
        }
      }
      memo.set(id, false); // a cycle of parents comes back here and is not placed
      chain.push(id);
      id = parentId;
    }
    memo.set(id, answer);
    for (const c of chain) memo.set(c, answer);
    return answer;
  }

  /** The topic's slot: before the membership changes, a topic of the old tree has one; after, of the new. */
  private slotOf(id: string): number | undefined {
    return slotOf(this.cache, id);
  }

  private hasSlot(id: string): boolean {
    return slotOf(this.cache, id) !== undefined;
  }

  /** Whether `parentId` names an expanded topic that lists `id`. */
  private lists(parentId: string, id: string): boolean {
    const parent = own(this.nodes, parentId);
    if (parent === undefined || parent.isCollapsed) return false;
    const listed = parent.childIds as unknown;
    return Array.isArray(listed) && listed.includes(id);
  }

  /** Where the full run's gather would put `childId` listed under the placed topic `parentId`. */
  private childState(parentId: string, childId: unknown): typeof MISSING | typeof BROKEN | typeof CHILD {
    if (typeof childId !== "string") return BROKEN;
    const child = (this.nodes as unknown as Record<string, unknown>)[childId] as MapNode | undefined;
    if (child === undefined) return MISSING;
    if (typeof child !== "object" || child === null || child.parentId !== parentId || childId === this.rootId) return BROKEN;
    return CHILD;
  }

  /** The children a placed topic lists in the new tree (none when collapsed). */
  private childList(id: string): readonly unknown[] {
    const node = this.nodes[id];
    const listed = node.isCollapsed ? NONE : (node.childIds as unknown);
    return Array.isArray(listed) ? listed : NONE;
  }

  /** The children the old tree placed under `id`. */
  private oldChildren(id: string): string[] {
    const node = this.before[id];
    const listed = node.isCollapsed ? NONE : (node.childIds as unknown);
    if (!Array.isArray(listed)) return [];
    const out: string[] = [];
    for (const childId of listed) {
      if (this.hasSlot(childId) && own(this.before, childId)?.parentId === id) out.push(childId);
    }
    return out;
  }

  /** Adds `top` and everything the old tree placed below it that the new tree does not place. */
  private leave(top: string, leaving: Set<string>): void {
    const stack = [top];
    while (stack.length > 0) {
      const id = stack.pop()!;
      if (leaving.has(id)) continue;
      leaving.add(id);
      for (const child of this.oldChildren(id)) if (!leaving.has(child) && !this.placed(child)) stack.push(child);
    }
  }

  private measure(id: string): void {
    const size = layoutSizeOf(this.nodes[id], id === this.rootId, this.measurer);
    const s = this.slotOf(id)!;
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
      const parentId = own(this.nodes, id)?.parentId;
      if (typeof parentId !== "string") return -1;
      id = parentId;
      depth = memo.get(id);
    }
    for (let k = chain.length - 1; k >= 0; k--) memo.set(chain[k], ++depth);
    return memo.get(start) ?? depth;
  }
}

const MISSING = 0;
const BROKEN = 1;
const CHILD = 2;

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

/** The topic under `id`, an own member that is a record, or undefined. */
function own(record: Record<string, MapNode>, id: unknown): MapNode | undefined {
  if (typeof id !== "string") return undefined;
  const node = (record as Record<string, unknown>)[id];
  if (typeof node !== "object" || node === null || Array.isArray(node)) return undefined;
  if (id in Object.prototype && !Object.hasOwn(record, id)) return undefined;
  return node as MapNode;
}

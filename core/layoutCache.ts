// What a run of the tree layouts (0–3) leaves behind for the next run: per placed topic its size,
// extent, band and place. It is kept under the laid-out `nodes` record, which documents never
// change once built, so the cache stays true for as long as that record lives. An incremental run
// takes the cache over from the record it started from and hands it, updated, to the record it
// produced: one cache per map is carried forward instead of a copy per edit.

/** Topic data of one layout run, in slots; `slots` names the slot of every placed topic. */
export interface LayoutCache {
  readonly layoutId: number;
  /** The measurer the sizes came from (null for the code-unit estimate). */
  readonly measurer: object | null;
  readonly spacingH: number;
  readonly spacingV: number;
  readonly rootId: string;
  /** Placed topic id → slot. A topic the run did not place has no slot. */
  readonly slots: Map<string, number>;
  /** Slots given up by topics that left the tree, reused before new ones are taken. */
  readonly free: number[];
  /** Slots in use or freed so far; every slot below it has room in the arrays. */
  used: number;
  width: Float64Array;
  height: Float64Array;
  /** Extent along the sibling axis, and the children's extents plus the gaps between them. */
  extent: Float64Array;
  band: Float64Array;
  /** Place along the parent-to-child axis and along the sibling axis. */
  a: Float64Array;
  b: Float64Array;
  /**
   * Child ids listed under a placed topic that name no topic, with the topics listing them. A
   * topic added later under such an id joins the tree without its lister changing. Entries may
   * outlive the listing; readers check that the lister still lists the id.
   */
  readonly missing: Map<string, string[]>;
  /** The record the cache currently belongs to. */
  owner: WeakRef<object> | null;
}

// A cache per map open in a tab is plenty; older ones (on records that only undo entries or
// closed tabs still hold) are let go, so a long session does not keep one per document it laid out.
const KEPT_CACHES = 4;
const caches = new WeakMap<object, LayoutCache>();
const recent: LayoutCache[] = [];

/** The cache left by the run that produced `record`, if it is still kept. */
export function cacheOf(record: object): LayoutCache | undefined {
  return caches.get(record);
}

/** Files `cache` under `record`, taking it away from the record it belonged to before. */
export function keepCache(record: object, cache: LayoutCache): void {
  const before = cache.owner?.deref();
  if (before !== undefined && before !== record) caches.delete(before);
  caches.set(record, cache);
  cache.owner = new WeakRef(record);
  const at = recent.indexOf(cache);
  if (at >= 0) recent.splice(at, 1);
  recent.push(cache);
  while (recent.length > KEPT_CACHES) {
    const old = recent.shift()!;
    const owner = old.owner?.deref();
    if (owner !== undefined && caches.get(owner) === old) caches.delete(owner);
    old.owner = null;
  }
}

/** Forgets the cache of `record`, whose contents a failed incremental run may have left half updated. */
export function dropCache(record: object): void {
  const cache = caches.get(record);
  if (cache === undefined) return;
  caches.delete(record);
  cache.owner = null;
  const at = recent.indexOf(cache);
  if (at >= 0) recent.splice(at, 1);
}

/** A cache with room for `capacity` slots; the caller fills the first `used`. */
export function newCache(
  settings: Pick<LayoutCache, "layoutId" | "measurer" | "spacingH" | "spacingV" | "rootId">,
  capacity: number,
): LayoutCache {
  return {
    ...settings,
    slots: new Map(),
    free: [],
    used: 0,
    width: new Float64Array(capacity),
    height: new Float64Array(capacity),
    extent: new Float64Array(capacity),
    band: new Float64Array(capacity),
    a: new Float64Array(capacity),
    b: new Float64Array(capacity),
    missing: new Map(),
    owner: null,
  };
}

/** A slot for a topic joining the tree: a freed one, or a new one with the arrays grown if need be. */
export function takeSlot(cache: LayoutCache): number {
  const reused = cache.free.pop();
  if (reused !== undefined) return reused;
  const slot = cache.used++;
  if (slot >= cache.width.length) {
    const capacity = Math.ceil(cache.width.length * 1.5) + 16;
    cache.width = grown(cache.width, capacity);
    cache.height = grown(cache.height, capacity);
    cache.extent = grown(cache.extent, capacity);
    cache.band = grown(cache.band, capacity);
    cache.a = grown(cache.a, capacity);
    cache.b = grown(cache.b, capacity);
  }
  return slot;
}

function grown(array: Float64Array, capacity: number): Float64Array {
  const out = new Float64Array(capacity);
  out.set(array);
  return out;
}

/** Notes that `listerId` lists `childId`, which names no topic. */
export function noteMissing(cache: LayoutCache, childId: string, listerId: string): void {
  const listers = cache.missing.get(childId);
  if (listers === undefined) cache.missing.set(childId, [listerId]);
  else if (!listers.includes(listerId)) listers.push(listerId);
}

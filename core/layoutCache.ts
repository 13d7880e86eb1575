// What a run of the tree layouts (0–3) leaves behind for the next run: per placed topic its size,
// extent, band and place. It is kept under the laid-out `nodes` record, which documents never
// change once built, so the cache stays true for as long as that record lives. An incremental run
// takes the cache over from the record it started from and hands it, updated, to the record it
// produced: one cache per map is carried forward instead of a copy per edit.

/** Topic data of one layout run, in slots; `slotOf` finds the slot of a placed topic. */
export interface LayoutCache {
  readonly layoutId: number;
  /** The measurer the sizes came from (null for the code-unit estimate). */
  readonly measurer: object | null;
  readonly spacingH: number;
  readonly spacingV: number;
  readonly rootId: string;
  /**
   * Topic id → slot, for every placed topic and possibly for others: a recycled cache keeps the
   * entries of the run before, which `ids` tells apart (see `slotOf`).
   */
  slots: Map<string, number>;
  /** The topic in each slot; nothing for a free slot. */
  readonly ids: (string | undefined)[];
  /** How many topics are placed. */
  placed: number;
  /** Slots given up by topics that left the tree, reused before new ones are taken. */
  readonly free: number[];
  width: Float64Array;
  height: Float64Array;
  /** Extent along the sibling axis, and the children's extents plus the gaps between them. */
  extent: Float64Array;
  band: Float64Array;
  /** Place along the parent-to-child axis and along the sibling axis. */
  a: Float64Array;
  b: Float64Array;
  /** Per slot, the number of the last run that re-placed its children (see `pass`). */
  placedIn: Uint32Array;
  /** Counts incremental runs, so that a run can tell the slots it has visited without a set. */
  pass: number;
  /**
   * Child ids listed under a placed topic that name no topic, with the topics listing them. A
   * topic added later under such an id joins the tree without its lister changing. Entries may
   * outlive the listing; readers check that the lister still lists the id.
   */
  readonly missing: Map<string, string[]>;
  /** The record the cache currently belongs to. */
  owner: WeakRef<object> | null;
}

type Arrays = Pick<LayoutCache, "width" | "height" | "extent" | "band" | "a" | "b">;
const ARRAYS = ["width", "height", "extent", "band", "a", "b"] as const;

// A cache per map open in a tab or two is plenty; older ones (on records that only undo entries
// or closed tabs still hold) are let go, and their arrays and index serve the next full run:
// filling a kept index costs a fifth of building one, and at 50,000 topics each cache holds
// several megabytes.
const KEPT_CACHES = 3;
const caches = new WeakMap<object, LayoutCache>();
const recent: LayoutCache[] = [];

/** The cache left by the run that produced `record`, if it is still kept. */
export function cacheOf(record: object): LayoutCache | undefined {
  return caches.get(record);
}

/** The kept caches whose records are still alive, with those records, most recently used first. */
export function keptCaches(): [LayoutCache, object][] {
  const out: [LayoutCache, object][] = [];
  for (let i = recent.length - 1; i >= 0; i--) {
    const owner = recent[i].owner?.deref();
    if (owner !== undefined) out.push([recent[i], owner]);
  }
  return out;
}

/** The slot of a placed topic, or undefined. */
export function slotOf(cache: LayoutCache, id: string): number | undefined {
  const slot = cache.slots.get(id);
  return slot !== undefined && cache.ids[slot] === id ? slot : undefined;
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
  while (recent.length > KEPT_CACHES) release(recent[0]);
}

/** Forgets the cache of `record`, whose contents a failed incremental run may have left half updated. */
export function dropCache(record: object): void {
  const cache = caches.get(record);
  if (cache !== undefined) release(cache);
}

function release(cache: LayoutCache): void {
  const owner = cache.owner?.deref();
  if (owner !== undefined && caches.get(owner) === cache) caches.delete(owner);
  cache.owner = null;
  const at = recent.indexOf(cache);
  if (at >= 0) recent.splice(at, 1);
}

/**
 * The cache of a full run: slot i holds `ids[i]` with the values at index i of `arrays`, and
 * `missing` pairs a placed topic with a child id it lists that names no topic. When as many
 * caches are kept as are worth keeping, the one least likely to be asked for again gives up its
 * index and arrays to this one.
 */
export function cacheRun(
  settings: Pick<LayoutCache, "layoutId" | "measurer" | "spacingH" | "spacingV" | "rootId">,
  ids: string[],
  arrays: Arrays,
  missing: readonly [string, string][],
): LayoutCache {
  const n = ids.length;
  const donor = recent.length >= KEPT_CACHES ? victim() : undefined;
  if (donor !== undefined) release(donor);
  // An index that has gathered many ids of topics since removed, or of another map, starts over.
  const slots = donor !== undefined && donor.slots.size <= 2 * n + 1024 ? donor.slots : new Map<string, number>();
  const capacity = n + (n >> 3) + 16;
  const roomy = donor !== undefined && donor.width.length >= n;
  const cache: LayoutCache = {
    ...settings,
    slots,
    ids,
    placed: n,
    free: [],
    width: roomy ? donor.width : new Float64Array(capacity),
    height: roomy ? donor.height : new Float64Array(capacity),
    extent: roomy ? donor.extent : new Float64Array(capacity),
    band: roomy ? donor.band : new Float64Array(capacity),
    a: roomy ? donor.a : new Float64Array(capacity),
    b: roomy ? donor.b : new Float64Array(capacity),
    placedIn: roomy ? donor.placedIn : new Uint32Array(capacity),
    pass: roomy ? donor.pass : 0,
    missing: new Map(),
    owner: null,
  };
  for (const name of ARRAYS) cache[name].set(arrays[name]);
  for (let i = 0; i < n; i++) slots.set(ids[i], i);
  for (const [listerId, childId] of missing) noteMissing(cache, childId, listerId);
  return cache;
}

// A cache whose record is gone first, else the one used longest ago.
function victim(): LayoutCache {
  return recent.find((cache) => cache.owner?.deref() === undefined) ?? recent[0];
}

/** A slot for a topic joining the tree: a freed one, or a new one with the arrays grown if need be. */
export function takeSlot(cache: LayoutCache, id: string): number {
  let slot = cache.free.pop();
  if (slot === undefined) {
    slot = cache.ids.length;
    if (slot >= cache.width.length) {
      // Grown by half at a time, so a long session of additions copies the arrays rarely.
      const capacity = Math.ceil(cache.width.length * 1.5) + 16;
      for (const name of ARRAYS) cache[name] = grown(cache[name], capacity);
      const placedIn = new Uint32Array(capacity);
      placedIn.set(cache.placedIn);
      cache.placedIn = placedIn;
    }
  }
  cache.ids[slot] = id;
  cache.slots.set(id, slot);
  cache.placed++;
  return slot;
}

/** Gives up the slot of a topic that left the tree. */
export function freeSlot(cache: LayoutCache, id: string, slot: number): void {
  cache.slots.delete(id);
  cache.ids[slot] = undefined;
  cache.free.push(slot);
  cache.placed--;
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

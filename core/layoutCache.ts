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
  /** The number of the layout state the cache describes (see `layoutVersionOf`). */
  version: number;
  /** What the latest incremental runs changed, oldest first, so that undo and redo can step across them. */
  readonly log: RunLog[];
  /** Per slot, the number of the last logged run that saved its sizes and its place. */
  sizeMark: Uint32Array;
  placeMark: Uint32Array;
}

/**
 * What one incremental run changed in its cache, so that the cache can go back to the state before
 * it and forward again without a run: the slots whose sizes or places it wrote, with the values
 * of the side the cache is not on, and the topics that took or gave up slots. Going across the
 * run swaps the values held here with the cache's.
 */
interface RunLog {
  readonly before: number;
  readonly after: number;
  /** True while the cache stands at `after` or beyond: the log holds the values before the run. */
  forward: boolean;
  /** Slots with width, height, extent and band at 4k … 4k + 3 of `sizes`. */
  readonly sized: number[];
  readonly sizes: number[];
  /** Slots with their two places at 2k, 2k + 1 of `places`. */
  readonly placed: number[];
  readonly places: number[];
  /** Slots given up (kind 0) and taken (kind 1), in the order of the run: kind, id, slot. */
  readonly members: (number | string)[];
}

type Arrays = Pick<LayoutCache, "width" | "height" | "extent" | "band" | "a" | "b">;
const ARRAYS = ["width", "height", "extent", "band", "a", "b"] as const;

// Numbers the states a cache passes through. A state is written by one run and only ever
// returned to by undoing or redoing runs exactly, so two records filed under the same number hold
// the same layout, whichever cache carries it then.
let lastVersion = 0;
/** The number of each record's layout state, for as long as the record lives. */
const versions = new WeakMap<object, number>();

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

/**
 * A kept cache that describes `record`: its own, or one standing at the layout state the record
 * holds (a record whose edit changed nothing the layout reads, or one that undo brought back to
 * a state the cache has returned to).
 */
export function cacheAt(record: object): LayoutCache | undefined {
  const version = versions.get(record);
  // Every kept cache, the record's own included, is among the few recent ones.
  return version === undefined ? undefined : recent.find((cache) => cache.version === version);
}

/** Notes that `record` holds the layout of `base`: an edit changed nothing the layout reads. */
export function shareLayout(record: object, base: object): void {
  const version = versions.get(base);
  if (version !== undefined && record !== base) versions.set(record, version);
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

/**
 * The number of the layout state the run that made or last laid out `record` left in its cache.
 * Records with the same number hold the same places and sizes for every placed topic.
 */
export function layoutVersionOf(record: object): number | undefined {
  return versions.get(record);
}

/** Files `cache` under `record`, taking it away from the record it belonged to before. */
export function keepCache(record: object, cache: LayoutCache): void {
  const before = cache.owner?.deref();
  if (before !== undefined && before !== record) caches.delete(before);
  caches.set(record, cache);
  versions.set(record, cache.version);
  cache.owner = new WeakRef(record);
  const at = recent.indexOf(cache);
  if (at >= 0) recent.splice(at, 1);
  recent.push(cache);
  while (recent.length > KEPT_CACHES) release(recent[0]);
}

/** Forgets a cache whose contents a failed incremental run may have left half updated. */
export function dropCache(cache: LayoutCache): void {
  release(cache);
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
    version: ++lastVersion,
    log: [],
    sizeMark: roomy ? donor.sizeMark : new Uint32Array(capacity),
    placeMark: roomy ? donor.placeMark : new Uint32Array(capacity),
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
      cache.placedIn = grown(cache.placedIn, capacity);
      cache.sizeMark = grown(cache.sizeMark, capacity);
      cache.placeMark = grown(cache.placeMark, capacity);
    }
  }
  cache.ids[slot] = id;
  cache.slots.set(id, slot);
  cache.placed++;
  return slot;
}

/** Gives up the slot of a topic that left the tree. */
export function freeSlot(cache: LayoutCache, id: string, slot: number): void {
  // Going back across a run, the topic may hold another slot already: only this one goes.
  if (cache.slots.get(id) === slot) cache.slots.delete(id);
  cache.ids[slot] = undefined;
  cache.free.push(slot);
  cache.placed--;
}

function grown<T extends Float64Array | Uint32Array>(array: T, capacity: number): T {
  const out = (array instanceof Float64Array ? new Float64Array(capacity) : new Uint32Array(capacity)) as T;
  out.set(array);
  return out;
}

/** Notes that `listerId` lists `childId`, which names no topic. */
export function noteMissing(cache: LayoutCache, childId: string, listerId: string): void {
  const listers = cache.missing.get(childId);
  if (listers === undefined) cache.missing.set(childId, [listerId]);
  else if (!listers.includes(listerId)) listers.push(listerId);
}

// --- Stepping across runs -----------------------------------------------------------------------
// Undo and redo bring back a record without laying it out. When the run that the step undoes is
// the cache's latest, the cache can step back across it (or forward again) at the cost of what
// the run changed, and the next edit starts an incremental run from the restored record instead of
// laying the whole map out again.

/** Logged slots kept per cache, past the latest run, in proportion to the map (a band-moving run writes most places). */
const LOG_SLOTS_PER_TOPIC = 4;
/** Numbers of logged runs, for the marks that tell which slots a run has saved already. */
let lastLogPass = 0;

/** Records what an incremental run of `cache` writes; `finish` files it in the cache's log. */
export class RunRecorder {
  private readonly pass = (lastLogPass = (lastLogPass + 1) >>> 0 || 1);
  private readonly log: RunLog;

  constructor(private readonly cache: LayoutCache) {
    this.log = { before: cache.version, after: 0, forward: true, sized: [], sizes: [], placed: [], places: [], members: [] };
  }

  /** Call before the run writes the width, height, extent or band of slot `s`. */
  size(s: number): void {
    const { cache, log } = this;
    if (cache.sizeMark[s] === this.pass) return;
    cache.sizeMark[s] = this.pass;
    log.sized.push(s);
    log.sizes.push(cache.width[s], cache.height[s], cache.extent[s], cache.band[s]);
  }

  /** Call before the run writes the places of slot `s`. */
  place(s: number): void {
    const { cache, log } = this;
    if (cache.placeMark[s] === this.pass) return;
    cache.placeMark[s] = this.pass;
    log.placed.push(s);
    log.places.push(cache.a[s], cache.b[s]);
  }

  /** Gives up the slot of a topic that left the tree. */
  free(id: string, s: number): void {
    freeSlot(this.cache, id, s);
    this.log.members.push(0, id, s);
  }

  /** A slot for a topic joining the tree. */
  take(id: string): number {
    const s = takeSlot(this.cache, id);
    this.log.members.push(1, id, s);
    return s;
  }

  /** The run is done: the cache stands at a new state, which the log leads to from the one before. */
  finish(): void {
    const { cache } = this;
    cache.version = ++lastVersion;
    const log: RunLog = { ...this.log, after: cache.version };
    cache.log.push(log);
    // The oldest runs go first once the log holds more slots than the budget; the latest stays.
    let slots = 0;
    for (const entry of cache.log) slots += entry.sized.length + entry.placed.length;
    const budget = LOG_SLOTS_PER_TOPIC * cache.placed + 1024;
    while (cache.log.length > 1 && slots > budget) {
      const gone = cache.log.shift()!;
      slots -= gone.sized.length + gone.placed.length;
    }
  }
}

/**
 * Hands the cache that describes `from` to `record`, a record that holds the topics of the layout state
 * `version` (what undo or redo restored on top of `from`), stepping the cache back or forward
 * across the logged runs between the two states. False, changing nothing, when `from` has no
 * cache at its own state or the log does not lead to `version`.
 */
export function adoptLayout(record: object, from: object, version: number): boolean {
  const cache = cacheAt(from);
  if (cache === undefined) return false;
  if (cache.version !== version) {
    const back = pathBetween(cache, version, cache.version, true);
    const ahead = back === null ? pathBetween(cache, cache.version, version, false) : null;
    if (back === null && ahead === null) return false;
    if (back !== null) for (let k = back.length - 1; k >= 0; k--) cross(cache, back[k]);
    else for (const log of ahead!) cross(cache, log);
  }
  cache.version = version;
  keepCache(record, cache);
  return true;
}

/**
 * The logged runs that lead from state `older` to state `newer`, oldest first, each standing on the
 * side `forward` says (true: the cache went across it already); null when the log has no such chain.
 */
function pathBetween(cache: LayoutCache, older: number, newer: number, forward: boolean): RunLog[] | null {
  const chain: RunLog[] = [];
  let at = newer;
  while (at !== older) {
    const log = cache.log.find((entry) => entry.after === at && entry.forward === forward);
    if (log === undefined || chain.length >= cache.log.length) return null;
    chain.push(log);
    at = log.before;
  }
  return chain.reverse();
}

/** Takes the cache across one logged run: back to its `before` state when it went forward, else forward. */
function cross(cache: LayoutCache, log: RunLog): void {
  const { width, height, extent, band, a, b } = cache;
  const { sized, sizes, placed, places, members } = log;
  for (let k = 0; k < sized.length; k++) {
    const s = sized[k];
    const j = 4 * k;
    const w = width[s], h = height[s], e = extent[s], d = band[s];
    width[s] = sizes[j];
    height[s] = sizes[j + 1];
    extent[s] = sizes[j + 2];
    band[s] = sizes[j + 3];
    sizes[j] = w;
    sizes[j + 1] = h;
    sizes[j + 2] = e;
    sizes[j + 3] = d;
  }
  for (let k = 0; k < placed.length; k++) {
    const s = placed[k];
    const j = 2 * k;
    const x = a[s], y = b[s];
    a[s] = places[j];
    b[s] = places[j + 1];
    places[j] = x;
    places[j + 1] = y;
  }
  // Slots change hands in the opposite order going back: a slot given up and taken again in one
  // run returns to the topic that had it.
  const back = log.forward;
  const count = members.length / 3;
  for (let n = 0; n < count; n++) {
    const k = 3 * (back ? count - 1 - n : n);
    const took = members[k] === 1;
    const id = members[k + 1] as string;
    const s = members[k + 2] as number;
    if (took === back) freeSlot(cache, id, s);
    else occupy(cache, id, s);
  }
  log.forward = !back;
}

// A slot filled again by stepping across a run.
function occupy(cache: LayoutCache, id: string, s: number): void {
  const at = cache.free.lastIndexOf(s);
  if (at >= 0) cache.free.splice(at, 1);
  cache.ids[s] = id;
  cache.slots.set(id, s);
  cache.placed++;
}

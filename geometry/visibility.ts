import { recordKeys } from "../core/access";
import { type MapDocument, type MapNode } from "../core/model";
import { childIdsOf, parentIdOf } from "../core/access";
import { changedTopics as compareTopics, changesMany, type ChangedTopics, type TreeChange } from "./topicChanges";

/**
 * `list` with the `removed` items from `start` replaced by `block`, as a new list. Written out as
 * one loop: JavaScriptCore copies a list of ten thousand records through slice and concat twice
 * as slowly as this (0.7 against 0.3 ms), and V8 takes some microseconds either way.
 */
export function withRange<T>(list: readonly T[], start: number, removed: number, block: readonly T[]): T[] {
  const end = start + removed;
  const out = new Array<T>(list.length - removed + block.length);
  let k = 0;
  for (let i = 0; i < start; i++) out[k++] = list[i];
  for (let i = 0; i < block.length; i++) out[k++] = block[i];
  for (let i = end; i < list.length; i++) out[k++] = list[i];
  return out;
}

const has = (doc: MapDocument, id: string): boolean => Object.hasOwn(doc.nodes, id);

/** The focused topic, its ancestors, and its descendants down to (and including) collapsed topics. */
function focusSet(doc: MapDocument, focusId: string | null): Set<string> {
  const set = new Set<string>();
  if (focusId === null || !has(doc, focusId)) return set;
  // Ancestors: the walk stops at a missing parent or at a topic already seen (a broken cycle).
  let up: MapNode | undefined = doc.nodes[focusId];
  while (up && !set.has(up.id)) {
    set.add(up.id);
    const parentId = parentIdOf(up);
    up = parentId !== null && has(doc, parentId) ? doc.nodes[parentId] : undefined;
  }
  const stack = [focusId];
  const below = new Set<string>();
  while (stack.length > 0) {
    const id = stack.pop()!;
    if (below.has(id) || !has(doc, id)) continue;
    below.add(id);
    set.add(id);
    const node = doc.nodes[id];
    if (node.isCollapsed) continue;
    for (const child of childIdsOf(node)) stack.push(child);
  }
  return set;
}

/**
 * The topics the canvas draws, in drawing order: the root's tree (last child's subtree first, as a
 * stack walk yields it), then floating topics and orphans with their trees, in map order. Collapsed
 * branches and, in focus mode, everything outside the focused branch are left out.
 */
export function visibleTopics(doc: MapDocument, focusId: string | null): MapNode[] {
  if (focusId === null && has(doc, doc.rootId)) {
    const sound = soundVisibleTopics(doc);
    if (sound !== null) return sound;
  }
  return walkVisibleTopics(doc, focusId);
}

/** `visibleTopics` by the walk that copes with any document, however broken its lists are. */
export function walkVisibleTopics(doc: MapDocument, focusId: string | null): MapNode[] {
  const nodes = doc.nodes;
  if (!has(doc, doc.rootId)) return Object.values(nodes);
  const focus = focusSet(doc, focusId);
  const filtering = focus.size > 0;
  const visited = new Set<string>();
  const result: MapNode[] = [];

  const walk = (startId: string) => {
    const stack = [startId];
    while (stack.length > 0) {
      const id = stack.pop()!;
      if (visited.has(id)) continue;
      visited.add(id);
      if (filtering && !focus.has(id)) continue;
      const node = nodes[id];
      result.push(node);
      if (node.isCollapsed) continue;
      for (const child of childIdsOf(node)) if (has(doc, child)) stack.push(child);
    }
  };

  walk(doc.rootId);
  for (const id in nodes) {
    if (visited.has(id) || (filtering && !focus.has(id))) continue;
    const parentId = parentIdOf(nodes[id]);
    if (parentId !== null && has(doc, parentId)) continue;
    walk(id);
  }
  return result;
}

/**
 * `visibleTopics` without focus for a sound tree, where every listed child names its lister as
 * parent and no list repeats an id: each topic is then reached from one parent only and needs no
 * visited set. Answers null at the first sign of anything else, for the general walk to handle.
 */
function soundVisibleTopics(doc: MapDocument): MapNode[] | null {
  const nodes = doc.nodes;
  const result: MapNode[] = [];
  const edges: GrowingEdges = { parent: [], slot: [] };
  const walk = (start: MapNode) => soundVisibleWalk(nodes, start, result, edges);
  const root = nodes[doc.rootId];
  if (root === null || typeof root !== "object") return null;
  // The root names no parent in a sound tree, so no walk comes back to it.
  if (parentIdOf(root) !== null || root.id !== doc.rootId || !walk(root)) return null;
  const ids = recordKeys(nodes);
  for (let i = 0; i < ids.length; i++) {
    const node = nodes[ids[i]];
    if (node === null || typeof node !== "object") return null;
    if (ids[i] === doc.rootId) continue;
    const parentId = parentIdOf(node);
    if (parentId !== null && has(doc, parentId)) continue;
    // A floating topic names no parent; it is never anyone's child in a sound tree.
    if (node.id !== ids[i] || (parentId === null && node.parentId !== null) || !walk(node)) return null;
  }
  edgesMemo.set(result, edges);
  return result;
}

/**
 * The edges of a visible list from a sound walk: item i hangs from item `parent[i]` (−1 for the
 * root and floating topics) as the child in place `slot[i]` of its list. Every child an expanded
 * topic of the list lists and the map holds is in the list, so these are all its edges.
 */
export interface ListEdges {
  readonly parent: ArrayLike<number>;
  readonly slot: ArrayLike<number>;
}
/** Edges as a walk gathers them. */
interface GrowingEdges extends ListEdges {
  readonly parent: number[];
  readonly slot: number[];
}
// Lists a sound walk made, or made from such a list by patching, splicing or remapping it, with
// their edges: the cull index takes its edges from here instead of looking every listed child up.
const edgesMemo = new WeakMap<readonly MapNode[], ListEdges | SplicedEdges>();

/**
 * The edges of a spliced list, worked out when first asked for: an edit inside a branch splices
 * the list without anyone needing its edges, and working them out goes over the whole list. A
 * run of such edits links their splices; past MAX_SPLICED_DEPTH links they are worked out at once,
 * so that no long chain waits.
 */
class SplicedEdges {
  private edges: ListEdges | null = null;
  private base: ListEdges | SplicedEdges | null;

  constructor(
    base: ListEdges | SplicedEdges,
    readonly depth: number,
    private readonly start: number,
    private readonly removed: number,
    private readonly block: ListEdges,
  ) {
    this.base = base;
  }

  resolve(): ListEdges {
    if (this.edges === null) {
      const base = this.base instanceof SplicedEdges ? this.base.resolve() : this.base!;
      this.edges = splicedEdges(base, this.start, this.removed, this.block);
      this.base = null;
    }
    return this.edges;
  }
}
const MAX_SPLICED_DEPTH = 16;

/** The edges of `list` when they are known (see `ListEdges`). */
export function listEdges(list: readonly MapNode[]): ListEdges | undefined {
  const entry = edgesMemo.get(list);
  if (!(entry instanceof SplicedEdges)) return entry;
  const edges = entry.resolve();
  edgesMemo.set(list, edges);
  return edges;
}

/**
 * The topic `parent` lists as `childId` in a sound tree: undefined when no topic has that id,
 * null at the first sign of an unsound one (a record that is not a topic of that id, or one that
 * names another parent).
 */
function soundChild(nodes: MapDocument["nodes"], parent: MapNode, childId: string): MapNode | null | undefined {
  if (!Object.hasOwn(nodes, childId)) return undefined;
  const child = nodes[childId];
  return child === null || typeof child !== "object" || child.parentId !== parent.id || child.id !== childId ? null : child;
}

// Whether a child list names an id twice; short lists are compared pairwise.
function repeats(list: readonly string[]): boolean {
  if (list.length > 16) return new Set(list).size !== list.length;
  for (let k = 1; k < list.length; k++) for (let j = 0; j < k; j++) if (list[j] === list[k]) return true;
  return false;
}

/** The outline's rows as two lists of equal length: row i shows `nodes[i]` at depth `depths[i]`. */
export interface OutlineRows {
  nodes: MapNode[];
  depths: number[];
}

/**
 * The outline sidebar's rows: the root's tree depth-first, first child first, collapsed branches
 * included and floating topics left out. Each topic is listed once even when `childIds` loop.
 */
export function outlineRows(doc: MapDocument): OutlineRows {
  if (!has(doc, doc.rootId)) return { nodes: [], depths: [] };
  return soundOutlineRows(doc) ?? walkOutlineRows(doc);
}

/** `outlineRows` by the walk that copes with any document, however broken its lists are. */
export function walkOutlineRows(doc: MapDocument): OutlineRows {
  const rows: OutlineRows = { nodes: [], depths: [] };
  const seen = new Set<string>();
  const stack: Array<[string, number]> = [[doc.rootId, 0]];
  while (stack.length > 0) {
    const [id, depth] = stack.pop()!;
    if (seen.has(id) || !has(doc, id)) continue;
    seen.add(id);
    const node = doc.nodes[id];
    rows.nodes.push(node);
    rows.depths.push(depth);
    const children = childIdsOf(node);
    for (let i = children.length - 1; i >= 0; i--) stack.push([children[i], depth + 1]);
  }
  return rows;
}

/**
 * `outlineRows` for a sound tree (every listed child names its lister as parent, no list repeats
 * an id), which needs no visited set; null at the first sign of anything else.
 */
function soundOutlineRows(doc: MapDocument): OutlineRows | null {
  const root = doc.nodes[doc.rootId];
  if (root === null || typeof root !== "object" || parentIdOf(root) !== null) return null;
  return outlineBlock(doc, root);
}

/** How one list was made from another: `removed` items from `start` replaced by `inserted` ones. */
export interface ListSplice {
  readonly before: readonly MapNode[];
  readonly start: number;
  readonly removed: number;
  readonly inserted: number;
}
// Lists made by a splice, weakly: the cull index, given a new visible list, learns here how it
// relates to the last one it indexed.
const splices = new WeakMap<readonly MapNode[], ListSplice>();

/** How `list` was made from the list before it, when it was made by replacing one block. */
export function spliceOf(list: readonly MapNode[]): ListSplice | undefined {
  return splices.get(list);
}

/**
 * Where a topic stands in a list (undefined when it is not in it), answered while the list is the
 * latest its maker made; null once it is not.
 */
export type ListPlaces = (id: string) => number | undefined | null;
// The lists a kept walk handed out, with how to find a topic in each: the cull index looks topics
// up there instead of making a table of every topic of its own.
const placesMemo = new WeakMap<readonly MapNode[], ListPlaces>();

/** How to find a topic in `list`, when the list came from a kept walk (`createVisibleTopics`). */
export function placesIn(list: readonly MapNode[]): ListPlaces | undefined {
  return placesMemo.get(list);
}

/**
 * Finds topics in a list and puts changed records in place of their older ones. The places by id
 * are made at the first need after the list was built from scratch (`rebuilt`): edits that change
 * the whole tree build the list again anyway, while a drag patches the same list at every move.
 * A list whose block was replaced keeps the places of its base list and adjusts them through the
 * blocks replaced since, so an edit inside one branch does not make a table of every topic.
 */
class RecordPatcher {
  private places: PlaceTable | null = null;
  private readonly table = new PlaceTable();
  private blocks: PlaceBlock[] = [];
  /** The last list patched or spliced here, which `placeOf` answers for. */
  private latest: readonly MapNode[] | null = null;
  // How places were found in the lists this patcher handed on from, for `resume`: undo and redo
  // step back to such a list, and the next edit then finds its topics without a new table.
  private readonly left = new WeakMap<readonly MapNode[], { places: PlaceTable | null; generation: number; blocks: PlaceBlock[] }>();

  /** `list` was built afresh: its places are made at the first need. */
  rebuilt(list: readonly MapNode[]): void {
    this.leave();
    this.places = null;
    this.blocks = [];
    this.hand(list);
  }

  /**
   * `list`, which this patcher handed on from earlier, is the latest again: its places are found
   * as they were then, while the table still holds them, or else made at the first need.
   */
  resume(list: readonly MapNode[]): void {
    const kept = this.left.get(list);
    if (kept === undefined || (kept.places !== null && kept.generation !== this.table.generation)) {
      this.rebuilt(list);
      return;
    }
    this.leave();
    this.places = kept.places;
    this.blocks = kept.blocks.slice();
    this.hand(list);
  }

  /** Remembers how places are found in the latest list, which is about to be handed on from. */
  private leave(): void {
    if (this.latest !== null) this.left.set(this.latest, { places: this.places, generation: this.table.generation, blocks: this.blocks.slice() });
  }

  /** Makes `list` the latest, which `placesIn` then finds topics in. */
  private hand(list: readonly MapNode[]): void {
    this.latest = list;
    if (!placesMemo.has(list)) placesMemo.set(list, (id) => (this.latest === list ? this.placeOf(list, id) : null));
  }

  /** Where `id` stands in `list` (the list this patcher last saw), or undefined. */
  placeOf(list: readonly MapNode[], id: string): number | undefined {
    if (this.places === null || this.blocks.length > 16) {
      this.places = this.table.fill(list);
      this.blocks = [];
    }
    let place = this.places.get(id);
    for (const block of this.blocks) {
      const k = block.at.get(id);
      if (k !== undefined) place = block.start + k;
      else if (place !== undefined && place >= block.start) {
        place = place >= block.start + block.removed ? place + block.at.size - block.removed : undefined;
      }
    }
    return place;
  }

  /** `list` with the changed records in place; `list` itself when none of them is in it. */
  patch(list: MapNode[], changed: ReadonlyMap<string, MapNode>): MapNode[] {
    this.leave();
    let patched: MapNode[] | null = null;
    for (const [id, node] of changed) {
      const i = this.placeOf(list, id);
      if (i === undefined) continue;
      patched ??= list.slice();
      patched[i] = node;
    }
    const out = patched ?? list;
    // The same topics in the same places: the same edges.
    const edges = edgesMemo.get(list);
    if (patched !== null && edges !== undefined) edgesMemo.set(patched, edges);
    this.hand(out);
    return out;
  }

  /**
   * `list` with its records patched and the `removed` items from `start` replaced by `block`,
   * remembered as a splice of `list`.
   */
  splice(list: MapNode[], changed: ReadonlyMap<string, MapNode>, start: number, removed: number, block: MapNode[], blockEdges?: ListEdges): MapNode[] {
    const out = withRange(this.patch(list, changed), start, removed, block);
    this.replaceBlock(list, out, start, removed, block, blockEdges);
    splices.set(out, { before: list, start, removed, inserted: block.length });
    return out;
  }

  /**
   * `list` with every record taken anew from `nodes`, where most of the map's records changed (a
   * layout that moved most topics): one pass over the list costs less than finding each changed
   * topic in it, and much less than walking the tree again. With `replace`, the `removed` items
   * from `start` give way to `block` as in `splice`. The list is not remembered as a splice: its
   * records are not what the splice's change lists.
   */
  remap(
    list: MapNode[],
    nodes: MapDocument["nodes"],
    replace: { start: number; removed: number; block: MapNode[]; blockEdges?: ListEdges } | null,
  ): MapNode[] {
    this.leave();
    const start = replace === null ? list.length : replace.start;
    const end = replace === null ? list.length : start + replace.removed;
    const block = replace === null ? [] : replace.block;
    // Filled by pushing, so that the engine keeps the list packed: the cull index reads it whole.
    const out: MapNode[] = [];
    for (let i = 0; i < start; i++) out.push(nodes[list[i].id]);
    for (let j = 0; j < block.length; j++) out.push(block[j]);
    for (let i = end; i < list.length; i++) out.push(nodes[list[i].id]);
    if (replace !== null) {
      this.replaceBlock(list, out, start, replace.removed, block, replace.blockEdges);
      return out;
    }
    // The same topics in the same places: the same edges.
    const edges = edgesMemo.get(list);
    if (edges !== undefined) edgesMemo.set(out, edges);
    this.hand(out);
    return out;
  }

  /**
   * Hands on `out`, made from `list` by replacing the `removed` items from `start` with `block`:
   * its places are `list`'s adjusted by the block, and, given the block's edges and where `list`
   * has edges, its edges `list`'s with the block's in place (worked out when first asked for), so
   * that a later edit that moves most of the map builds its cull index from them.
   */
  private replaceBlock(list: readonly MapNode[], out: readonly MapNode[], start: number, removed: number, block: readonly MapNode[], blockEdges?: ListEdges): void {
    const edges = edgesMemo.get(list);
    if (edges !== undefined && blockEdges !== undefined) {
      const spliced = new SplicedEdges(edges, edges instanceof SplicedEdges ? edges.depth + 1 : 1, start, removed, blockEdges);
      edgesMemo.set(out, spliced.depth > MAX_SPLICED_DEPTH ? spliced.resolve() : spliced);
    }
    const at = new Map<string, number>();
    for (let k = 0; k < block.length; k++) at.set(block[k].id, k);
    this.placeOf(list, ""); // the places of `list` exist before the block is added to them
    // Edits in one branch in a row (an edit, its undo, its redo) replace the same block again:
    // the new block then stands in for the last one.
    const last = this.blocks[this.blocks.length - 1];
    if (last !== undefined && last.start === start && last.at.size === removed) this.blocks[this.blocks.length - 1] = { start, removed: last.removed, at };
    else this.blocks.push({ start, removed, at });
    this.hand(out);
  }
}

/** A block of a list replaced since its places were filled in: where it starts, and its topics' places in it. */
interface PlaceBlock {
  start: number;
  removed: number;
  at: Map<string, number>;
}

/**
 * Places in a list by id. A map from every id to its place would be built anew for each list; here
 * each id gets a number once, kept while the table lives, and filling the table for a new list
 * only reads those numbers and writes places into an array (a few times cheaper for a large map).
 */
class PlaceTable {
  private numbers = new Map<string, number>();
  private at = new Int32Array(0);
  /** Which fill wrote each place: older entries belong to another list. */
  private stamps = new Uint32Array(0);
  private fills = 0;
  /** Counts every fill, never starting over: what was found before a fill is not found after it. */
  generation = 0;

  fill(list: readonly MapNode[]): this {
    this.generation++;
    // Ids of topics long gone would pile up: past a few times the list, numbering starts again.
    if (this.numbers.size > 4 * list.length + 4096) this.numbers = new Map();
    this.fills = (this.fills + 1) >>> 0;
    if (this.fills === 0 || this.numbers.size === 0) {
      this.stamps.fill(0);
      this.fills = 1;
    }
    const { numbers } = this;
    this.reserve(numbers.size + list.length);
    const { at, stamps, fills } = this;
    for (let i = 0; i < list.length; i++) {
      const id = list[i].id;
      let k = numbers.get(id);
      if (k === undefined) numbers.set(id, (k = numbers.size));
      at[k] = i;
      stamps[k] = fills;
    }
    return this;
  }

  get(id: string): number | undefined {
    const k = this.numbers.get(id);
    return k !== undefined && this.stamps[k] === this.fills ? this.at[k] : undefined;
  }

  private reserve(count: number): void {
    if (count <= this.at.length) return;
    const size = Math.max(count, 2 * this.at.length, 64);
    const at = new Int32Array(size);
    const stamps = new Uint32Array(size);
    at.set(this.at);
    stamps.set(this.stamps);
    this.at = at;
    this.stamps = stamps;
  }
}

/**
 * Appends the visible walk from `start` in a sound branch to `out` (last child's subtree first);
 * false at the first sign of an unsound branch.
 */
function soundVisibleWalk(nodes: MapDocument["nodes"], start: MapNode, out: MapNode[], edges?: GrowingEdges): boolean {
  const stack: MapNode[] = [start];
  // With `edges`: each stacked topic's parent place and slot in that parent's list.
  const parents: number[] = [-1];
  const slots: number[] = [-1];
  while (stack.length > 0) {
    const node = stack.pop()!;
    const place = out.length;
    out.push(node);
    if (edges !== undefined) {
      edges.parent.push(parents.pop()!);
      edges.slot.push(slots.pop()!);
    }
    if (node.isCollapsed) continue;
    const childIds = childIdsOf(node);
    if (childIds.length > 1 && repeats(childIds)) return false;
    for (let k = 0; k < childIds.length; k++) {
      const child = soundChild(nodes, node, childIds[k]);
      if (child === null) return false;
      if (child !== undefined) {
        stack.push(child);
        if (edges !== undefined) {
          parents.push(place);
          slots.push(k);
        }
      }
    }
  }
  return true;
}

/**
 * The block of the visible list that `start` heads, with its edges (the head's parent −1), for a
 * sound branch; null otherwise.
 */
function visibleBlock(doc: MapDocument, start: MapNode): { nodes: MapNode[]; edges: ListEdges } | null {
  const nodes: MapNode[] = [];
  const edges: GrowingEdges = { parent: [], slot: [] };
  return soundVisibleWalk(doc.nodes, start, nodes, edges) ? { nodes, edges } : null;
}

/**
 * The edges of a list whose `removed` items from `start` were replaced by a block with the edges
 * `block`. A branch stands in a sound walk's list as one run, so an item after the run hangs from
 * an item before it or after it, never inside it; the block's head hangs where the old head hung.
 */
function splicedEdges(old: ListEdges, start: number, removed: number, block: ListEdges): ListEdges {
  const count = block.parent.length;
  const delta = count - removed;
  const length = old.parent.length + delta;
  // Typed arrays: two of them for every topic of the map, filled in loops without growing.
  const parent = new Int32Array(length);
  const slot = new Int32Array(length);
  for (let i = 0; i < start; i++) {
    parent[i] = old.parent[i];
    slot[i] = old.slot[i];
  }
  for (let j = 0; j < count; j++) {
    parent[start + j] = j === 0 ? old.parent[start] : block.parent[j] + start;
    slot[start + j] = j === 0 ? old.slot[start] : block.slot[j];
  }
  const end = start + removed;
  for (let i = end; i < old.parent.length; i++) {
    const p = old.parent[i];
    parent[i + delta] = p >= end ? p + delta : p;
    slot[i + delta] = old.slot[i];
  }
  return { parent, slot };
}

/**
 * The block that the branch of `pivot` holds in `list` and the one that replaces it: the branch
 * walked in `prev` and in `next`. "unlisted" when the pivot is not in the list (nor then is
 * anything of its branch, before or after); null when the list's block is not what the walk of
 * `prev` gives (the list was not a sound walk there) or either walk meets an unsound branch.
 */
function branchBlocks<B extends { nodes: MapNode[] }>(
  patcher: RecordPatcher,
  list: readonly MapNode[],
  prev: MapDocument,
  next: MapDocument,
  pivot: string,
  walk: (doc: MapDocument, start: MapNode) => B | null,
): { start: number; before: B; after: B } | "unlisted" | null {
  const start = patcher.placeOf(list, pivot);
  if (start === undefined) return "unlisted";
  const before = walk(prev, prev.nodes[pivot]);
  const after = walk(next, next.nodes[pivot]);
  if (before === null || after === null || start + before.nodes.length > list.length) return null;
  for (let k = 0; k < before.nodes.length; k++) if (list[start + k] !== before.nodes[k]) return null;
  return { start, before, after };
}

/**
 * What changed between two documents, as a kept list uses it: records only (`pivot` null), a
 * change inside one branch when `branches` allows it, or null for a list built afresh.
 */
function listChange(changedTopics: ChangedTopics, prev: MapDocument, next: MapDocument, branches: boolean): TreeChange | null {
  if (branches && changedTopics.tree) return changedTopics.tree(prev, next);
  const changed = changedTopics(prev, next);
  return changed === null ? null : { changed, pivot: null };
}

/**
 * `visibleTopics` that remembers its last answer: when only the records of some topics changed
 * (their text, style or position), the last list is patched with the new records, which gives what
 * a full walk would give since which topics show and in what order depends only on the tree.
 */
export function createVisibleTopics(changedTopics: ChangedTopics = compareTopics): (doc: MapDocument, focusId: string | null) => MapNode[] {
  let lastDoc: MapDocument | null = null;
  let lastFocus: string | null = null;
  let last: MapNode[] = [];
  // The answer before the last one: undo hands the document before an edit back itself, and redo
  // the one after it, so stepping back and forth finds each list again.
  let earlierDoc: MapDocument | null = null;
  let earlierFocus: string | null = null;
  let earlier: MapNode[] = [];
  const patcher = new RecordPatcher();
  return (doc, focusId) => {
    if (doc === lastDoc && focusId === lastFocus) return last;
    let next: MapNode[] | null = null;
    // Undo and redo of a change of most of the map find the list at hand without comparing.
    const back = doc === earlierDoc && focusId === earlierFocus;
    // A change inside one branch replaces that branch's block; without focus, which hides topics
    // by where they stand rather than by the tree alone.
    const change =
      lastDoc !== null && focusId === lastFocus && !(back && changesMany(lastDoc, doc)) ? listChange(changedTopics, lastDoc, doc, focusId === null) : null;
    if ((change === null || change.all === true) && back) {
      // Too much changed to patch, and the list is at hand: the two swap places. (A patched list
      // costs less to find places in than one taken back, so a small change is patched anyway.)
      [earlier, last] = [last, earlier];
      [earlierDoc, lastDoc] = [lastDoc, earlierDoc];
      [earlierFocus, lastFocus] = [lastFocus, earlierFocus];
      patcher.resume(last);
      return last;
    }
    // Records only, or a pivot hidden with its whole branch: the list stays, with the new records.
    const blocks = change === null || change.pivot === null ? "unlisted" : branchBlocks(patcher, last, lastDoc!, doc, change.pivot, visibleBlock);
    if (change === null || blocks === null) next = null;
    else if (blocks === "unlisted") {
      next = change.all === true ? patcher.remap(last, doc.nodes, null) : change.changed.size > 0 ? patcher.patch(last, change.changed) : last;
    } else {
      const { start, before, after } = blocks;
      next =
        change.all === true
          ? patcher.remap(last, doc.nodes, { start, removed: before.nodes.length, block: after.nodes, blockEdges: after.edges })
          : patcher.splice(last, change.changed, start, before.nodes.length, after.nodes, after.edges);
    }
    if (next === null) {
      next = visibleTopics(doc, focusId);
      patcher.rebuilt(next);
    }
    earlier = last;
    earlierDoc = lastDoc;
    earlierFocus = lastFocus;
    last = next;
    lastDoc = doc;
    lastFocus = focusId;
    return last;
  };
}

/**
 * `outlineRows` that remembers its last answer and patches it when only the records of some topics
 * changed, as `createVisibleTopics` does: a drag or a new title keeps the rows, with new records.
 */
export function createOutlineRows(changedTopics: ChangedTopics = compareTopics): (doc: MapDocument) => OutlineRows {
  let lastDoc: MapDocument | null = null;
  let last: OutlineRows = { nodes: [], depths: [] };
  // The answer before the last one. The sidebar lists a deferred document: a render that React
  // throws away leaves the shown rows one document behind, and asking for those again must not
  // walk the whole map backwards and then forwards again.
  let earlierDoc: MapDocument | null = null;
  let earlier: OutlineRows = last;
  const patcher = new RecordPatcher();
  return (doc) => {
    if (doc === lastDoc) return last;
    if (doc === earlierDoc) {
      // The two swap places, so that undo and redo, which step between two documents, find both.
      [earlier, last] = [last, earlier];
      [earlierDoc, lastDoc] = [lastDoc, earlierDoc];
      patcher.resume(last.nodes);
      return last;
    }
    let next: OutlineRows | null = null;
    const change = lastDoc !== null ? listChange(changedTopics, lastDoc, doc, true) : null;
    // Records only, or a pivot without a row (a floating topic's, whose branch has no rows):
    // the rows stay, with the new records.
    const blocks = change === null || change.pivot === null ? "unlisted" : branchBlocks(patcher, last.nodes, lastDoc!, doc, change.pivot, outlineBlock);
    if (change === null || blocks === null) {
      next = null;
    } else if (blocks === "unlisted") {
      const nodes =
        change.all === true ? patcher.remap(last.nodes, doc.nodes, null) : change.changed.size > 0 ? patcher.patch(last.nodes, change.changed) : last.nodes;
      next = nodes === last.nodes ? last : { nodes, depths: last.depths };
    } else {
      const { start, before, after } = blocks;
      const depth = last.depths[start];
      const nodes =
        change.all === true
          ? patcher.remap(last.nodes, doc.nodes, { start, removed: before.nodes.length, block: after.nodes })
          : patcher.splice(last.nodes, change.changed, start, before.nodes.length, after.nodes);
      const depths = withRange(last.depths, start, before.nodes.length, after.depths.map((d) => d + depth));
      next = { nodes, depths };
    }
    if (next === null) {
      next = outlineRows(doc);
      patcher.rebuilt(next.nodes);
    }
    earlier = last;
    earlierDoc = lastDoc;
    last = next;
    lastDoc = doc;
    return last;
  };
}

/** The outline's rows of `start`'s branch alone, depths counted from it, for a sound branch; null otherwise. */
function outlineBlock(doc: MapDocument, start: MapNode): OutlineRows | null {
  const nodes = doc.nodes;
  const rows: OutlineRows = { nodes: [], depths: [] };
  const stack: MapNode[] = [start];
  const depths: number[] = [0];
  while (stack.length > 0) {
    const node = stack.pop()!;
    const depth = depths.pop()!;
    rows.nodes.push(node);
    rows.depths.push(depth);
    const childIds = childIdsOf(node);
    if (childIds.length > 1 && repeats(childIds)) return null;
    for (let k = childIds.length - 1; k >= 0; k--) {
      const child = soundChild(nodes, node, childIds[k]);
      if (child === null) return null;
      if (child === undefined) continue;
      stack.push(child);
      depths.push(depth + 1);
    }
  }
  return rows;
}

// A spatial index of what the canvas may draw: the visible topics, their parent–child edges and
// the cross-links between visible topics, each with a box that holds everything it draws. It is
// built once per change of the document or the visible-topic list; pan and zoom frames only ask
// it, and an answer costs what the asked window holds, not what the map holds.

import { type MapDocument, type MapNode, type Relationship } from "../core/model";
import { childIdsOf } from "../core/access";
import { RELATIONSHIP_BOW, relationshipStrokeWidth } from "./relationshipPath";
import { sameLook } from "../core/lookMemo";
import { Buffers } from "../core/scratch";
import { changedTopics as compareTopics, type ChangedTopics } from "./topicChanges";
import { listEdges, placesIn, spliceOf, withRange, type ListPlaces, type ListSplice } from "./visibility";
import { parentIdOf } from "../core/access";
import { halfHeightBound, HALF_WIDTH, type EdgeItem, type Rect } from "./culling";

export interface CrossLinkItem {
  key: string;
  relationship: Relationship;
  from: MapNode;
  to: MapNode;
}

/** Grid cells are this many canvas units square. */
const CELL = 512;
/** Items spanning more cells than this are kept in one list that every query tests. */
const MAX_CELLS = 256;
/** Cell coordinates are clamped to ±this, which keeps keys exact; clamping both sides keeps answers right. */
const CELL_LIMIT = 1 << 20;
/**
 * A dense table of cells is used while it has at most this many cells per item, or at most
 * `DENSE_CELLS`: a tall map of 10,000 topics fills a rectangle of some 40,000 cells, 4 bytes each.
 */
const DENSE_SHARE = 16;
const DENSE_CELLS = 1 << 18;

const cellOf = (v: number) => Math.max(-CELL_LIMIT, Math.min(CELL_LIMIT, Math.floor(v / CELL)));
const NO_ITEMS: readonly number[] = [];
const keyOf = (cx: number, cy: number) => (cx + CELL_LIMIT) * (4 * CELL_LIMIT) + (cy + CELL_LIMIT);

/**
 * An item's new number once `removed` items from `start` were replaced by `inserted` ones: later
 * items move by the difference, removed ones answer −1.
 */
const renumbered = (start: number, removed: number, inserted: number) => (i: number) =>
  i >= start + removed ? i + inserted - removed : i >= start ? -1 : i;

/**
 * Items with boxes (left, top, right, bottom in `boxes`, four numbers per item) in a uniform grid.
 * `query` answers the indices of the items whose boxes meet a rectangle, in ascending order.
 *
 * The grid is built in one go, as every change of the map builds it again: each cell's items lie
 * side by side in one array (`items`, from `starts[c]` to `starts[c + 1]`), counted first and then
 * filled, so building allocates a few typed arrays and no list per cell. Cells are numbered over
 * the rectangle of cells the items fill; a sparse spread (a topic dragged far away) numbers only
 * the filled cells, through a map.
 */
export class BoxGrid {
  private wide: number[] = [];
  private stamps: Int32Array;
  private stamp = 0;
  /** The cell rectangle: columns from `cx0`, `rows` cells a column. */
  private cx0 = 0;
  private cy0 = 0;
  private columns = 0;
  private rows = 0;
  /** Cell keys to cell numbers when the rectangle is too sparse to number densely. */
  private sparse: Map<number, number> | null = null;
  private starts: Int32Array = new Int32Array(1);
  private items: Int32Array = new Int32Array(0);

  /** `buffers` lends the arrays (named after `name`); without it the grid has arrays of its own. */
  constructor(public boxes: Float64Array, private readonly buffers: Buffers = new Buffers(), private readonly name = "") {
    const count = boxes.length / 4;
    this.stamps = buffers.int(name + "stamps", count);
    this.stamps.fill(0);
    // Each item's cell range; an item in no cell has a range whose left is past its right.
    const range = buffers.int(name + "range", 4 * count);
    let cx0 = Infinity, cy0 = Infinity, cx1 = -Infinity, cy1 = -Infinity;
    let gridded = 0;
    for (let i = 0; i < count; i++) {
      const left = boxes[4 * i], top = boxes[4 * i + 1], right = boxes[4 * i + 2], bottom = boxes[4 * i + 3];
      range[4 * i] = 1;
      range[4 * i + 2] = 0;
      // A box with a coordinate that is not a number meets nothing; it is never drawn.
      if (!(left <= right && top <= bottom)) continue;
      const a = cellOf(left), b = cellOf(right), c = cellOf(top), d = cellOf(bottom);
      if ((b - a + 1) * (d - c + 1) > MAX_CELLS) {
        this.wide.push(i);
        continue;
      }
      range[4 * i] = a; range[4 * i + 1] = c; range[4 * i + 2] = b; range[4 * i + 3] = d;
      if (a < cx0) cx0 = a;
      if (b > cx1) cx1 = b;
      if (c < cy0) cy0 = c;
      if (d > cy1) cy1 = d;
      gridded++;
    }
    if (gridded === 0) return;
    const columns = cx1 - cx0 + 1, rows = cy1 - cy0 + 1;
    this.cx0 = cx0; this.cy0 = cy0; this.columns = columns; this.rows = rows;
    let cellCount = columns * rows;
    let sparse: Map<number, number> | null = null;
    if (cellCount > Math.max(DENSE_CELLS, DENSE_SHARE * gridded)) {
      sparse = new Map();
      for (let i = 0; i < count; i++) {
        if (range[4 * i] > range[4 * i + 2]) continue;
        for (let cx = range[4 * i]; cx <= range[4 * i + 2]; cx++) {
          for (let cy = range[4 * i + 1]; cy <= range[4 * i + 3]; cy++) {
            const key = keyOf(cx, cy);
            if (!sparse.has(key)) sparse.set(key, sparse.size);
          }
        }
      }
      cellCount = sparse.size;
      this.sparse = sparse;
    }
    // Counting first: starts[c + 1] ends as the number of items in cell c, then as where cell c ends.
    const starts = buffers.int(name + "starts", cellCount + 1);
    starts.fill(0);
    for (let i = 0; i < count; i++) {
      for (let cx = range[4 * i]; cx <= range[4 * i + 2]; cx++) {
        for (let cy = range[4 * i + 1]; cy <= range[4 * i + 3]; cy++) {
          starts[(sparse ? sparse.get(keyOf(cx, cy))! : (cx - cx0) * rows + (cy - cy0)) + 1]++;
        }
      }
    }
    for (let c = 0; c < cellCount; c++) starts[c + 1] += starts[c];
    const fill = buffers.int(name + "fill", cellCount);
    fill.set(starts.subarray(0, cellCount));
    const items = buffers.int(name + "items", starts[cellCount]);
    for (let i = 0; i < count; i++) {
      for (let cx = range[4 * i]; cx <= range[4 * i + 2]; cx++) {
        for (let cy = range[4 * i + 1]; cy <= range[4 * i + 3]; cy++) {
          items[fill[sparse ? sparse.get(keyOf(cx, cy))! : (cx - cx0) * rows + (cy - cy0)]++] = i;
        }
      }
    }
    this.starts = starts;
    this.items = items;
  }

  /**
   * Renumbers the items after `removed` items from `start` were replaced by `inserted` new ones,
   * whose boxes are now in `boxes`: later items move by the difference, the removed ones leave
   * their cells, and the new ones are in no cell (the caller has every query test them).
   */
  splice(boxes: Float64Array, start: number, removed: number, inserted: number): void {
    const renumber = renumbered(start, removed, inserted);
    const { items } = this;
    for (let k = 0; k < items.length; k++) {
      const i = items[k];
      if (i >= start) items[k] = renumber(i);
    }
    this.wide = this.wide.map(renumber).filter((i) => i >= 0);
    const count = boxes.length / 4;
    if (count > this.stamps.length) {
      this.stamps = this.buffers.int(this.name + "stamps", count);
      this.stamps.fill(0);
      this.stamp = 0;
    } else {
      this.stamps = this.stamps.subarray(0, count);
    }
    this.boxes = boxes;
  }

  /**
   * `extra` names items to test whatever cells they are filed in: items whose boxes changed after
   * the grid was built (their new boxes are in `boxes`, their old cells may still name them).
   */
  query(r: Rect, extra: readonly number[] = NO_ITEMS): number[] {
    const { boxes, stamps, starts, items } = this;
    const found: number[] = [];
    const take = (i: number) => {
      if (boxes[4 * i] <= r.right && boxes[4 * i + 2] >= r.left && boxes[4 * i + 1] <= r.bottom && boxes[4 * i + 3] >= r.top) {
        found.push(i);
      }
    };
    this.stamp = (this.stamp + 1) | 0;
    if (this.stamp <= 0) {
      stamps.fill(0);
      this.stamp = 1;
    }
    const stamp = this.stamp;
    // Every item is met once per query: one spanning several cells, a wide one (in no cell) and
    // an extra one (perhaps also in its old cells) alike.
    const once = (i: number) => {
      if (stamps[i] === stamp) return;
      stamps[i] = stamp;
      take(i);
    };
    for (const i of this.wide) once(i);
    for (const i of extra) once(i);
    if (!(r.left <= r.right && r.top <= r.bottom) || this.columns === 0) return found.sort((a, b) => a - b);
    const visit = (c: number) => {
      for (let k = starts[c]; k < starts[c + 1]; k++) {
        const i = items[k];
        if (i < 0 || stamps[i] === stamp) continue;
        stamps[i] = stamp;
        take(i);
      }
    };
    const cx0 = Math.max(this.cx0, cellOf(r.left)), cx1 = Math.min(this.cx0 + this.columns - 1, cellOf(r.right));
    const cy0 = Math.max(this.cy0, cellOf(r.top)), cy1 = Math.min(this.cy0 + this.rows - 1, cellOf(r.bottom));
    const sparse = this.sparse;
    if (sparse === null) {
      for (let cx = cx0; cx <= cx1; cx++) {
        for (let cy = cy0; cy <= cy1; cy++) visit((cx - this.cx0) * this.rows + (cy - this.cy0));
      }
    } else if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > sparse.size) {
      // A window larger than the filled part of the grid: walking the filled cells is cheaper.
      for (let c = 0; c < sparse.size; c++) visit(c);
    } else {
      for (let cx = cx0; cx <= cx1; cx++) {
        for (let cy = cy0; cy <= cy1; cy++) {
          const c = sparse.get(keyOf(cx, cy));
          if (c !== undefined) visit(c);
        }
      }
    }
    return found.sort((a, b) => a - b);
  }
}

export interface CullIndex {
  /** Visible topics whose boxes may meet `r`, in drawing order. */
  topicsIn(r: Rect): MapNode[];
  /** Parent–child edges that may cross `r`, in drawing order, without those touching the dragged set. */
  edgesIn(r: Rect, dragged: ReadonlySet<string> | null): EdgeItem[];
  /** Cross-links between visible topics that may cross `r`, in list order. */
  crossLinksIn(r: Rect): CrossLinkItem[];
}

function setBox(boxes: Float64Array, i: number, left: number, top: number, right: number, bottom: number) {
  boxes[4 * i] = left;
  boxes[4 * i + 1] = top;
  boxes[4 * i + 2] = right;
  boxes[4 * i + 3] = bottom;
}

/** Everything an index answers from. */
interface IndexParts {
  topics: readonly MapNode[];
  topicBoxes: Float64Array;
  topicGrid: BoxGrid;
  /** Per visible topic, where its edges start in the edge arrays (one more entry than topics). */
  edgeStart: Int32Array;
  /** Topics and edges whose boxes a patch changed: every query tests them. */
  topicExtra: readonly number[];
  edgeExtra: readonly number[];
  /** Made at the first patch that needs it and shared by the later ones: places in `topics` by
   * id, and the edges that end at each topic. */
  lookup: { places: Map<string, number>; incoming: Map<string, number[]> } | null;
  /** Whether every edge's child names the edge's parent as its own: the edges into a topic are
   * then all among its parent's. */
  sound: boolean;
  edgeParent: Int32Array;
  edgeSlot: Int32Array;
  edgeChild: MapNode[];
  edgeGrid: BoxGrid;
  pad: number;
  /** The topics that cross-links name. */
  ends: Set<string>;
  links: CrossLinkItem[];
  linkGrid: BoxGrid;
  /** The arrays the parts live in, and the build that filled them. */
  buffers: Buffers;
  generation: number;
}

/**
 * Fills the topics' boxes. A topic the last build also boxed, with the same look, keeps its height
 * from there: an edit moves many topics but changes the look of few. The two lists are walked side
 * by side; a topic inserted or removed in between shifts the walk by one, anything else is found
 * through a table of the last list's places.
 */
function topicBoxes(boxes: Float64Array, topics: readonly MapNode[], previous: IndexParts | null) {
  const prev = previous?.topics ?? [];
  const prevBoxes = previous?.topicBoxes;
  let places: Map<string, number> | null = null;
  let j = 0;
  for (let i = 0; i < topics.length; i++) {
    const node = topics[i];
    let hh = -1;
    if (j < prev.length && prev[j].id !== node.id) {
      if (j + 1 < prev.length && prev[j + 1].id === node.id) j++;
      else if (i + 1 < topics.length && topics[i + 1].id === prev[j].id) j = -j - 1;
      else {
        if (places === null) {
          places = new Map();
          for (let k = 0; k < prev.length; k++) places.set(prev[k].id, k);
        }
        j = places.get(node.id) ?? -j - 1;
      }
    }
    if (j < 0) {
      // A topic the last list did not have; the walk goes on where it stood.
      j = -j - 1;
    } else if (j < prev.length) {
      hh = keptHalfHeight(prevBoxes!, j, prev[j], node);
      j++;
    }
    topicBox(boxes, i, node, hh);
  }
}

// Every style of edge stays inside the box of its two centres; the stroke reaches half its width
// further, and a round cap as far.
function edgeBox(boxes: Float64Array, e: number, parent: MapNode, child: MapNode, pad: number) {
  const x1 = parent.position.dx, y1 = parent.position.dy;
  const x2 = child.position.dx, y2 = child.position.dy;
  setBox(boxes, e, Math.min(x1, x2) - pad, Math.min(y1, y2) - pad, Math.max(x1, x2) + pad, Math.max(y1, y2) + pad);
}

/**
 * Calls `visit` for each child an expanded topic lists that exists, with its place in the list.
 * One lookup per child: a record filed under its own id is the topic's; only a mismatch (or a name
 * the prototype answers) needs the ownership test.
 */
function forEachChild(nodes: MapDocument["nodes"], parent: MapNode, visit: (slot: number, child: MapNode) => void): void {
  if (parent.isCollapsed) return;
  const record = nodes as Record<string, MapNode | undefined>;
  const childIds = childIdsOf(parent);
  for (let k = 0; k < childIds.length; k++) {
    const id = childIds[k];
    const child = record[id];
    if (typeof child !== "object" || child === null || (child.id !== id && !Object.hasOwn(record, id))) continue;
    visit(k, child);
  }
}

// A cross-link stays inside the box of its ends and control point; its arrowhead reaches six
// stroke widths past the end. Only the topics that cross-links name are looked up.
function linkParts(doc: MapDocument, topics: readonly MapNode[], buffers: Buffers, where?: ListPlaces) {
  const relationships = Array.isArray(doc.relationships) ? doc.relationships : [];
  const named = new Map<string, MapNode | null>();
  for (const r of relationships) {
    named.set(r.fromId, null);
    named.set(r.toId, null);
  }
  // Where the list can say where a topic stands, the named ones are looked up there instead of
  // walking the whole list.
  const lookUp = () => {
    for (const id of named.keys()) {
      const i = where!(id);
      if (i === null) return false;
      if (i !== undefined) named.set(id, topics[i]);
    }
    return true;
  };
  if (named.size > 0 && !(where !== undefined && lookUp())) for (const node of topics) if (named.has(node.id)) named.set(node.id, node);
  const links: CrossLinkItem[] = [];
  relationships.forEach((relationship, i) => {
    const from = named.get(relationship.fromId);
    const to = named.get(relationship.toId);
    if (from && to) links.push({ key: `${i}`, relationship, from, to });
  });
  const linkBoxes = buffers.float("linkBoxes", 4 * links.length);
  const linkPad = relationshipStrokeWidth(doc.lineWidth) * 6;
  links.forEach(({ from, to }, i) => {
    const { dx: x1, dy: y1 } = from.position;
    const { dx: x2, dy: y2 } = to.position;
    const cy = (y1 + y2) / 2 - RELATIONSHIP_BOW;
    setBox(linkBoxes, i, Math.min(x1, x2) - linkPad, Math.min(y1, y2, cy) - linkPad, Math.max(x1, x2) + linkPad, Math.max(y1, y2) + linkPad);
  });
  return { ends: new Set(named.keys()), links, linkGrid: new BoxGrid(linkBoxes, buffers, "link") };
}

function buildParts(doc: MapDocument, topics: readonly MapNode[], buffers: Buffers, previous: IndexParts | null = null): IndexParts {
  const generation = ++buffers.generation;
  const count = topics.length;
  const boxes = buffers.float("topicBoxes", 4 * count);
  topicBoxes(boxes, topics, previous && previous.buffers.generation === previous.generation ? previous : null);

  // An edge is its parent's place in `topics` and the child's place in the parent's `childIds`.
  const walked = listEdges(topics);
  let edgeCount = 0;
  if (walked !== undefined) {
    edgeCount = count;
    for (let i = 0; i < count; i++) if (walked.parent[i] < 0) edgeCount--;
  }
  else for (let i = 0; i < count; i++) if (!topics[i].isCollapsed) edgeCount += childIdsOf(topics[i]).length;
  const edgeStart = buffers.int("edgeStart", count + 1);
  const edgeParent = buffers.int("edgeParent", edgeCount);
  const edgeSlot = buffers.int("edgeSlot", edgeCount);
  const edgeChild: MapNode[] = [];
  const edgeBoxes = buffers.float("edgeBoxes", 4 * edgeCount);
  const pad = Number.isFinite(doc.lineWidth) ? Math.abs(doc.lineWidth) : 0;
  let e = 0;
  let sound = true;
  if (walked !== undefined) {
    // The walk that made the list knows each item's parent: the edges are sorted by parent
    // without looking a child up. A parent's children stand in the list last one first, so
    // reading it backwards files each parent's edges in the order of its list.
    const { parent, slot } = walked;
    edgeStart.fill(0);
    for (let i = 0; i < count; i++) if (parent[i] >= 0) edgeStart[parent[i] + 1]++;
    for (let i = 0; i < count; i++) edgeStart[i + 1] += edgeStart[i];
    const next = buffers.int("edgeNext", count);
    next.set(edgeStart.subarray(0, count));
    edgeChild.length = edgeCount;
    for (let i = count - 1; i >= 0; i--) {
      const p = parent[i];
      if (p < 0) continue;
      const at = next[p]++;
      edgeParent[at] = p;
      edgeSlot[at] = slot[i];
      edgeChild[at] = topics[i];
      edgeBox(edgeBoxes, at, topics[p], topics[i], pad);
    }
    e = edgeCount;
  } else {
    for (let i = 0; i < count; i++) {
      edgeStart[i] = e;
      const parent = topics[i];
      forEachChild(doc.nodes, parent, (k, child) => {
        edgeParent[e] = i;
        edgeSlot[e] = k;
        edgeChild.push(child);
        edgeBox(edgeBoxes, e, parent, child, pad);
        if (child.parentId !== parent.id) sound = false;
        e++;
      });
    }
    edgeStart[count] = e;
  }

  return {
    topics, topicBoxes: boxes, topicGrid: new BoxGrid(boxes, buffers, "topic"), edgeStart, topicExtra: [], edgeExtra: [], lookup: null, sound, edgeParent, edgeSlot, edgeChild,
    edgeGrid: new BoxGrid(edgeBoxes.subarray(0, 4 * e), buffers, "edge"), pad, ...linkParts(doc, topics, buffers),
    buffers, generation,
  };
}

// An index whose arrays were filled again for a newer document (one a render made and then
// dropped, say) still answers for its own document, from arrays of its own built on first need.
function answer(shared: IndexParts, doc: MapDocument): CullIndex {
  let own: IndexParts | null = null;
  const parts = () => (shared.buffers.generation === shared.generation ? shared : (own ??= buildParts(doc, shared.topics, new Buffers())));
  return {
    topicsIn(r) {
      const { topicGrid, topics, topicExtra } = parts();
      return topicGrid.query(r, topicExtra).map((i) => topics[i]);
    },
    edgesIn(r, dragged) {
      const { topics, edgeParent, edgeSlot, edgeChild, edgeGrid, edgeExtra } = parts();
      const found: EdgeItem[] = [];
      for (const i of edgeGrid.query(r, edgeExtra)) {
        const parent = topics[edgeParent[i]];
        const child = edgeChild[i];
        if (dragged && (dragged.has(parent.id) || dragged.has(child.id))) continue;
        found.push({ key: parent.id + "\u0000" + edgeSlot[i], parent, child });
      }
      return found;
    },
    crossLinksIn(r) {
      const { linkGrid, links } = parts();
      return linkGrid.query(r).map((i) => links[i]);
    },
  };
}

/**
 * Indexes the visible topics of `doc` (in drawing order), the edges from each expanded visible
 * topic to each of its existing children, and the cross-links whose both ends are visible. It
 * allocates no record per topic or edge: items are made only for what a query answers.
 */
export function buildCullIndex(doc: MapDocument, topics: readonly MapNode[]): CullIndex {
  return answer(buildParts(doc, topics, new Buffers()), doc);
}

/** Past this many changed topics, building afresh costs no more than patching. */
const MAX_EXTRA = 4096;
/**
 * Past this many items tested by every query, their grid is made again from the boxes as they
 * are: a pass over typed arrays that reads no record. Testing a box costs a few comparisons, so a
 * query pays some microseconds for these; a new grid costs about a millisecond at 10,000 topics.
 */
const REGRID = 4096;

/** `parts` with the grids made again where too many items are tested by every query. */
function settled(parts: IndexParts): IndexParts {
  let next = parts;
  if (parts.topicExtra.length > REGRID) next = { ...next, topicGrid: new BoxGrid(parts.topicBoxes, parts.buffers, "topic"), topicExtra: [] };
  if (parts.edgeExtra.length > REGRID) next = { ...next, edgeGrid: new BoxGrid(parts.edgeGrid.boxes, parts.buffers, "edge"), edgeExtra: [] };
  return next;
}

/**
 * Parts for `doc`, whose visible topics are `topics`: the same topics in the same places as in
 * `parts`, some with new records (`changed`, by id). Their boxes and those of their edges are
 * rewritten in the shared arrays and tested by every query from then on; the new parts count a
 * new fill of the arrays, so an index of the older parts builds its own. Null when too many items
 * would be tested that way.
 */
function patchParts(parts: IndexParts, doc: MapDocument, topics: readonly MapNode[], changed: Map<string, MapNode>): IndexParts | null {
  if (changed.size > MAX_EXTRA) return null;
  const { topicBoxes, edgeStart, edgeParent, edgeChild, pad } = parts;
  const edgeBoxes = parts.edgeGrid.boxes;
  const topicExtra = new Set(parts.topicExtra);
  const edgeExtra = new Set(parts.edgeExtra);
  // Places come from the walk that made the list, which keeps them already; a table of every topic
  // is made here only for a list from elsewhere or for edges into topics from other parents.
  const listed = placesIn(topics);
  let lookup = parts.lookup;
  const found = (): NonNullable<IndexParts["lookup"]> => (lookup ??= lookupOf(parts));
  const placeOf = (id: string): number | undefined => {
    const i = listed?.(id);
    return i === null || listed === undefined ? found().places.get(id) : i;
  };
  // A topic that names another parent than before leaves an edge from its old one behind.
  let sound = parts.sound;
  const places = new Map<string, number | undefined>();
  for (const [id, node] of changed) {
    const i = placeOf(id);
    places.set(id, i);
    if (i !== undefined && parts.topics[i].parentId !== node.parentId) sound = false;
  }
  const moveEdge = (e: number, node: MapNode) => {
    edgeChild[e] = node;
    edgeBox(edgeBoxes, e, topics[edgeParent[e]], node, pad);
    edgeExtra.add(e);
  };
  let linksMoved = false;
  for (const [id, node] of changed) {
    if (parts.ends.has(id)) linksMoved = true;
    if (sound) {
      const parentId = node.parentId;
      const p = parentId === null ? undefined : placeOf(parentId);
      if (p !== undefined) for (let e = edgeStart[p]; e < edgeStart[p + 1]; e++) if (edgeChild[e].id === id) moveEdge(e, node);
    } else {
      for (const e of found().incoming.get(id) ?? []) moveEdge(e, node);
    }
    const i = places.get(id);
    if (i !== undefined) rebox({ topicBoxes, edgeBoxes, edgeStart, edgeChild, pad }, i, parts.topics[i], node, topicExtra, edgeExtra);
  }
  const generation = ++parts.buffers.generation;
  const next = settled({ ...parts, topics, topicExtra: [...topicExtra], edgeExtra: [...edgeExtra], lookup, sound, generation });
  return linksMoved ? { ...next, ...linkParts(doc, topics, new Buffers(), listed) } : next;
}

/**
 * Parts for `doc` after an edit inside one branch: its block of the visible list was replaced
 * (`splice`) and `changed` holds every new record. Later items are renumbered in place (typed
 * arrays, no record read), the branch's topics and edges are boxed afresh and tested by every
 * query, and changed topics outside the branch are patched as `patchParts` does. Null when too
 * many items would be tested that way.
 */
function spliceParts(
  parts: IndexParts,
  prev: MapDocument,
  doc: MapDocument,
  topics: readonly MapNode[],
  splice: ListSplice,
  changed: ReadonlyMap<string, MapNode>,
): IndexParts | null {
  const { start, removed, inserted } = splice;
  const oldCount = parts.topics.length;
  const count = topics.length;
  // A spliced list is one a kept walk handed out, which finds its topics.
  const where = placesIn(topics);
  if (where === undefined || count !== oldCount - removed + inserted) return null;
  if (inserted + changed.size > MAX_EXTRA) return null;
  const { buffers, pad } = parts;
  const end = start + removed;
  const shift = inserted - removed;

  // Topic boxes: the branch's old heights by id, then the later boxes moved along, then the branch.
  const oldBoxes = parts.topicBoxes;
  const kept = new Map<string, number>();
  for (let j = start; j < end; j++) kept.set(parts.topics[j].id, j);
  const halfHeights = new Float64Array(inserted);
  for (let k = 0; k < inserted; k++) {
    const j = kept.get(topics[start + k].id);
    halfHeights[k] = j === undefined ? NaN : keptHalfHeight(oldBoxes, j, parts.topics[j], topics[start + k]);
  }
  const boxes = buffers.floatKept("topicBoxes", 4 * Math.max(oldCount, count));
  boxes.copyWithin(4 * (start + inserted), 4 * end, 4 * oldCount);
  const topicBoxes = boxes.subarray(0, 4 * count);
  for (let k = 0; k < inserted; k++) topicBox(topicBoxes, start + k, topics[start + k], halfHeights[k]);

  // Edges are ordered by their parent's place: the branch's edges are made again.
  const oldStarts = parts.edgeStart;
  const eStart = oldStarts[start];
  const eEnd = oldStarts[end];
  const oldEdges = oldStarts[oldCount];
  const blockParent: number[] = [];
  const blockSlot: number[] = [];
  const blockChild: MapNode[] = [];
  const blockStarts: number[] = [];
  let sound = parts.sound;
  for (let k = 0; k < inserted; k++) {
    blockStarts.push(eStart + blockChild.length);
    const parent = topics[start + k];
    forEachChild(doc.nodes, parent, (slot, child) => {
      blockParent.push(start + k);
      blockSlot.push(slot);
      blockChild.push(child);
      if (child.parentId !== parent.id) sound = false;
    });
  }
  const eInserted = blockChild.length;
  const eShift = eInserted - (eEnd - eStart);
  const edges = oldEdges + eShift;
  const edgeStart = buffers.intKept("edgeStart", Math.max(oldCount, count) + 1);
  edgeStart.copyWithin(start + inserted, end, oldCount + 1);
  for (let i = start + inserted; i <= count; i++) edgeStart[i] += eShift;
  for (let k = 0; k < inserted; k++) edgeStart[start + k] = blockStarts[k];
  const edgeParent = buffers.intKept("edgeParent", Math.max(oldEdges, edges));
  const edgeSlot = buffers.intKept("edgeSlot", Math.max(oldEdges, edges));
  edgeParent.copyWithin(eStart + eInserted, eEnd, oldEdges);
  edgeSlot.copyWithin(eStart + eInserted, eEnd, oldEdges);
  for (let e = eStart + eInserted; e < edges; e++) edgeParent[e] += shift;
  const allEdgeBoxes = buffers.floatKept("edgeBoxes", 4 * Math.max(oldEdges, edges));
  allEdgeBoxes.copyWithin(4 * (eStart + eInserted), 4 * eEnd, 4 * oldEdges);
  const edgeBoxes = allEdgeBoxes.subarray(0, 4 * edges);
  for (let k = 0; k < eInserted; k++) {
    const e = eStart + k;
    edgeParent[e] = blockParent[k];
    edgeSlot[e] = blockSlot[k];
    edgeBox(edgeBoxes, e, topics[blockParent[k]], blockChild[k], pad);
  }
  const edgeChild = withRange(parts.edgeChild, eStart, eEnd - eStart, blockChild);

  parts.topicGrid.splice(topicBoxes, start, removed, inserted);
  parts.edgeGrid.splice(edgeBoxes, eStart, eEnd - eStart, eInserted);
  const topicExtra = new Set(parts.topicExtra.map(renumbered(start, removed, inserted)).filter((i) => i >= 0));
  for (let k = 0; k < inserted; k++) topicExtra.add(start + k);
  const edgeExtra = new Set(parts.edgeExtra.map(renumbered(eStart, eEnd - eStart, eInserted)).filter((e) => e >= 0));
  for (let k = 0; k < eInserted; k++) edgeExtra.add(eStart + k);

  // Cross-links are found again when the list of them changed or one of their ends changed, came
  // or went; otherwise their parts stay.
  let linksMoved = doc.relationships !== prev.relationships;
  for (let j = start; j < end && !linksMoved; j++) linksMoved = parts.ends.has(parts.topics[j].id);
  for (let k = 0; k < inserted && !linksMoved; k++) linksMoved = parts.ends.has(topics[start + k].id);

  // Changed topics outside the branch, and the edges into them (the branch's head among them),
  // each parent's edges walked once however many of its children changed.
  const inBlock = (i: number) => i >= start && i < start + inserted;
  const parents = new Set<number>();
  for (const [id, node] of changed) {
    if (parts.ends.has(id)) linksMoved = true;
    const i = where(id);
    if (i === null) return null;
    if (i === undefined) continue;
    if (!inBlock(i)) {
      const old = parts.topics[i < start ? i : i - shift];
      if (old.parentId !== node.parentId) sound = false;
      rebox({ topicBoxes, edgeBoxes, edgeStart, edgeChild, pad }, i, old, node, topicExtra, edgeExtra);
    }
    const parentId = parentIdOf(node);
    const p = parentId === null ? undefined : where(parentId);
    if (p === null) return null;
    if (p !== undefined && !inBlock(p)) parents.add(p);
  }
  for (const p of parents) {
    for (let e = edgeStart[p]; e < edgeStart[p + 1]; e++) {
      const node = changed.get(edgeChild[e].id);
      if (node === undefined) continue;
      edgeChild[e] = node;
      edgeBox(edgeBoxes, e, topics[p], node, pad);
      edgeExtra.add(e);
    }
  }
  const generation = ++buffers.generation;
  const next = settled({
    ...parts, topics, topicBoxes, edgeStart: edgeStart.subarray(0, count + 1), edgeParent: edgeParent.subarray(0, edges),
    edgeSlot: edgeSlot.subarray(0, edges), edgeChild, topicExtra: [...topicExtra], edgeExtra: [...edgeExtra], lookup: null, sound, generation,
  });
  return linksMoved ? { ...next, ...linkParts(doc, topics, new Buffers(), where) } : next;
}

/**
 * Boxes topic `i` (drawn for `old` until now) and the edges to its children again for its new
 * record, and has every query test them.
 */
function rebox(
  arrays: { topicBoxes: Float64Array; edgeBoxes: Float64Array; edgeStart: Int32Array; edgeChild: readonly MapNode[]; pad: number },
  i: number,
  old: MapNode,
  node: MapNode,
  topicExtra: Set<number>,
  edgeExtra: Set<number>,
): void {
  const { topicBoxes, edgeBoxes, edgeStart, edgeChild, pad } = arrays;
  topicBox(topicBoxes, i, node, keptHalfHeight(topicBoxes, i, old, node));
  topicExtra.add(i);
  for (let e = edgeStart[i]; e < edgeStart[i + 1]; e++) {
    edgeBox(edgeBoxes, e, node, edgeChild[e], pad);
    edgeExtra.add(e);
  }
}

/** Half the height of box `j`, drawn for `old`, when `node` looks the same; NaN otherwise. */
function keptHalfHeight(boxes: Float64Array, j: number, old: MapNode, node: MapNode): number {
  return old === node || sameLook(old, node) ? (boxes[4 * j + 3] - boxes[4 * j + 1]) / 2 : NaN;
}

/** Topic `i`'s box: its centre, half the widest box across, `hh` (or, when that is not a height, the bound) up and down. */
function topicBox(boxes: Float64Array, i: number, node: MapNode, hh: number): void {
  if (!(hh >= 0)) hh = halfHeightBound(node);
  const { dx, dy } = node.position;
  setBox(boxes, i, dx - HALF_WIDTH, dy - hh, dx + HALF_WIDTH, dy + hh);
}
function lookupOf(parts: IndexParts): NonNullable<IndexParts["lookup"]> {
  const places = new Map<string, number>();
  parts.topics.forEach((node, i) => places.set(node.id, i));
  const incoming = new Map<string, number[]>();
  parts.edgeChild.forEach((child, e) => {
    const list = incoming.get(child.id);
    if (list) list.push(e);
    else incoming.set(child.id, [e]);
  });
  return { places, incoming };
}

function sameLineWidth(prev: MapDocument, next: MapDocument): boolean {
  return prev.lineWidth === next.lineWidth || (Number.isNaN(prev.lineWidth) && Number.isNaN(next.lineWidth));
}

/** The changed records when `next` differs from `prev` only in them and the visible list kept its places. */
function patchable(
  prev: MapDocument,
  next: MapDocument,
  prevTopics: readonly MapNode[],
  topics: readonly MapNode[],
  changedTopics: ChangedTopics,
): Map<string, MapNode> | null {
  if (!sameLineWidth(prev, next)) return null;
  if (prev.relationships !== next.relationships || topics.length !== prevTopics.length) return null;
  const changed = changedTopics(prev, next);
  if (changed === null || changed.size > MAX_EXTRA) return null;
  for (const [id, node] of changed) if (node.id !== id) return null;
  // Every place of the list holds the same topic as before, as its old or its changed record (a
  // focus that moved, say, gives another list of the same length).
  for (let i = 0; i < topics.length; i++) {
    const node = topics[i];
    if (node !== prevTopics[i] && (node.id !== prevTopics[i].id || changed.get(node.id) !== node)) return null;
  }
  return changed;
}

/**
 * `buildCullIndex` that answers its last index while the document and the topic list stay the
 * same. After an edit that only changed the records of a few topics (a drag, a new title, a style)
 * it patches the last index; otherwise it builds afresh, a few passes over typed arrays kept
 * between builds. Two sets of arrays take turns, so the index before the last stays whole too.
 */
export function createCullIndexer(changedTopics: ChangedTopics = compareTopics): (doc: MapDocument, topics: readonly MapNode[]) => CullIndex {
  const sets = [new Buffers(), new Buffers()];
  let turn = 0;
  let lastDoc: MapDocument | null = null;
  let lastTopics: readonly MapNode[] | null = null;
  let last: CullIndex | null = null;
  let lastParts: IndexParts | null = null;
  // The index before the last one, while its arrays are still its own (a patch writes into the
  // arrays of the parts it patches): undo and redo step between two documents and their lists.
  let earlier: { doc: MapDocument; topics: readonly MapNode[]; index: CullIndex; parts: IndexParts } | null = null;
  const current = () => (lastDoc && lastTopics && last && lastParts ? { doc: lastDoc, topics: lastTopics, index: last, parts: lastParts } : null);
  return (doc, topics) => {
    if (doc === lastDoc && topics === lastTopics && last) return last;
    if (earlier !== null && doc === earlier.doc && topics === earlier.topics && earlier.parts.buffers.generation === earlier.parts.generation) {
      const back = earlier;
      earlier = current();
      lastDoc = back.doc;
      lastTopics = back.topics;
      last = back.index;
      lastParts = back.parts;
      // The next build goes into the other set of arrays, leaving these whole.
      turn = lastParts.buffers === sets[0] ? 0 : 1;
      return last;
    }
    let patched: IndexParts | null = null;
    const splice = spliceOf(topics);
    if (splice !== undefined && splice.before === lastTopics && lastParts && lastDoc && sameLineWidth(lastDoc, doc)) {
      const tree = changedTopics.tree?.(lastDoc, doc);
      if (tree != null && tree.all !== true) patched = spliceParts(lastParts, lastDoc, doc, topics, splice, tree.changed);
    } else {
      const changed = lastParts && lastDoc && lastTopics ? patchable(lastDoc, doc, lastTopics, topics, changedTopics) : null;
      patched = changed && lastParts ? patchParts(lastParts, doc, topics, changed) : null;
    }
    earlier = current();
    if (patched) {
      lastParts = patched;
    } else {
      turn = 1 - turn;
      lastParts = buildParts(doc, topics, sets[turn], lastParts);
    }
    lastDoc = doc;
    lastTopics = topics;
    last = answer(lastParts, doc);
    return last;
  };
}

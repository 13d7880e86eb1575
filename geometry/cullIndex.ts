// A spatial index of what the canvas may draw: the visible topics, their parent–child edges and
// the cross-links between visible topics, each with a box that holds everything it draws. It is
// built once per change of the document or the visible-topic list; pan and zoom frames only ask
// it, and an answer costs what the asked window holds, not what the map holds.

import { type MapDocument, type MapNode, type Relationship } from "../core/model";
import { childIdsOf } from "../core/access";
import { RELATIONSHIP_BOW, relationshipStrokeWidth } from "./relationshipPath";
import { halfHeightBound, HALF_WIDTH, type EdgeItem, type Rect } from "./culling";
import { changedTopics as compareTopics, type ChangedTopics } from "./topicChanges";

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

const cellOf = (v: number) => Math.max(-CELL_LIMIT, Math.min(CELL_LIMIT, Math.floor(v / CELL)));
const keyOf = (cx: number, cy: number) => (cx + CELL_LIMIT) * (4 * CELL_LIMIT) + (cy + CELL_LIMIT);

/**
 * Items with boxes (left, top, right, bottom in `boxes`, four numbers per item) in a uniform grid.
 * `query` answers the indices of the items whose boxes meet a rectangle, in ascending order.
 */
export class BoxGrid {
  private readonly cells = new Map<number, number[]>();
  private readonly wide: number[] = [];
  private readonly stamps: Uint32Array;
  private stamp = 0;

  constructor(private readonly boxes: Float64Array) {
    const count = boxes.length / 4;
    this.stamps = new Uint32Array(count);
    for (let i = 0; i < count; i++) {
      const left = boxes[4 * i], top = boxes[4 * i + 1], right = boxes[4 * i + 2], bottom = boxes[4 * i + 3];
      // A box with a coordinate that is not a number meets nothing; it is never drawn.
      if (!(left <= right && top <= bottom)) continue;
      const cx0 = cellOf(left), cx1 = cellOf(right), cy0 = cellOf(top), cy1 = cellOf(bottom);
      if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > MAX_CELLS) {
        this.wide.push(i);
        continue;
      }
      for (let cx = cx0; cx <= cx1; cx++) {
        for (let cy = cy0; cy <= cy1; cy++) {
          const key = keyOf(cx, cy);
          const list = this.cells.get(key);
          if (list) list.push(i);
          else this.cells.set(key, [i]);
        }
      }
    }
  }

  private place(i: number, add: boolean) {
    const { boxes } = this;
    const left = boxes[4 * i], top = boxes[4 * i + 1], right = boxes[4 * i + 2], bottom = boxes[4 * i + 3];
    if (!(left <= right && top <= bottom)) return;
    const cx0 = cellOf(left), cx1 = cellOf(right), cy0 = cellOf(top), cy1 = cellOf(bottom);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > MAX_CELLS) {
      if (add) this.wide.push(i);
      else this.wide.splice(this.wide.indexOf(i), 1);
      return;
    }
    for (let cx = cx0; cx <= cx1; cx++) {
      for (let cy = cy0; cy <= cy1; cy++) {
        const key = keyOf(cx, cy);
        const list = this.cells.get(key);
        if (add) {
          if (list) list.push(i);
          else this.cells.set(key, [i]);
        } else if (list) {
          list.splice(list.indexOf(i), 1);
          if (list.length === 0) this.cells.delete(key);
        }
      }
    }
  }

  /** Gives item `i` a new box. Answers are sorted, so where it lands in its cells' lists is of no matter. */
  move(i: number, left: number, top: number, right: number, bottom: number) {
    const b = this.boxes;
    if (b[4 * i] === left && b[4 * i + 1] === top && b[4 * i + 2] === right && b[4 * i + 3] === bottom) return;
    this.place(i, false);
    setBox(b, i, left, top, right, bottom);
    this.place(i, true);
  }

  query(r: Rect): number[] {
    const { boxes, stamps } = this;
    const found: number[] = [];
    const take = (i: number) => {
      if (boxes[4 * i] <= r.right && boxes[4 * i + 2] >= r.left && boxes[4 * i + 1] <= r.bottom && boxes[4 * i + 3] >= r.top) {
        found.push(i);
      }
    };
    for (const i of this.wide) take(i);
    if (!(r.left <= r.right && r.top <= r.bottom)) return found;
    this.stamp = (this.stamp + 1) >>> 0;
    if (this.stamp === 0) {
      stamps.fill(0);
      this.stamp = 1;
    }
    const stamp = this.stamp;
    // An item spanning several cells is met once per query; a wide item is in no cell.
    const visit = (list: number[]) => {
      for (const i of list) {
        if (stamps[i] === stamp) continue;
        stamps[i] = stamp;
        take(i);
      }
    };
    const cx0 = cellOf(r.left), cx1 = cellOf(r.right), cy0 = cellOf(r.top), cy1 = cellOf(r.bottom);
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > this.cells.size) {
      // A window larger than the filled part of the grid: walking the filled cells is cheaper.
      for (const list of this.cells.values()) visit(list);
    } else {
      for (let cx = cx0; cx <= cx1; cx++) {
        for (let cy = cy0; cy <= cy1; cy++) {
          const list = this.cells.get(keyOf(cx, cy));
          if (list) visit(list);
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

/** Everything an index answers from; a patch changes it in place. */
interface IndexParts {
  topics: readonly MapNode[];
  topicGrid: BoxGrid;
  /** Per visible topic, where its edges start in the edge arrays (one more entry than topics). */
  edgeStart: Int32Array;
  edgeParent: Int32Array;
  edgeSlot: Int32Array;
  edgeChild: MapNode[];
  edgeGrid: BoxGrid;
  pad: number;
  /** The topics that cross-links name. */
  ends: Set<string>;
  links: CrossLinkItem[];
  linkGrid: BoxGrid;
  /** Counts the patches, so an index can tell that its parts have moved on to a newer document. */
  version: number;
}

function topicBox(boxes: Float64Array, i: number, node: MapNode) {
  const { dx, dy } = node.position;
  const hh = halfHeightBound(node);
  setBox(boxes, i, dx - HALF_WIDTH, dy - hh, dx + HALF_WIDTH, dy + hh);
}

// Every style of edge stays inside the box of its two centres; the stroke reaches half its width
// further, and a round cap as far.
function edgeBox(parent: MapNode, child: MapNode, pad: number): [number, number, number, number] {
  const { dx: x1, dy: y1 } = parent.position;
  const { dx: x2, dy: y2 } = child.position;
  return [Math.min(x1, x2) - pad, Math.min(y1, y2) - pad, Math.max(x1, x2) + pad, Math.max(y1, y2) + pad];
}

// A cross-link stays inside the box of its ends and control point; its arrowhead reaches six
// stroke widths past the end. Only the topics that cross-links name are looked up.
function linkParts(doc: MapDocument, topics: readonly MapNode[]) {
  const relationships = Array.isArray(doc.relationships) ? doc.relationships : [];
  const named = new Map<string, MapNode | null>();
  for (const r of relationships) {
    named.set(r.fromId, null);
    named.set(r.toId, null);
  }
  if (named.size > 0) for (const node of topics) if (named.has(node.id)) named.set(node.id, node);
  const links: CrossLinkItem[] = [];
  relationships.forEach((relationship, i) => {
    const from = named.get(relationship.fromId);
    const to = named.get(relationship.toId);
    if (from && to) links.push({ key: `${i}`, relationship, from, to });
  });
  const linkBoxes = new Float64Array(4 * links.length);
  const linkPad = relationshipStrokeWidth(doc.lineWidth) * 6;
  links.forEach(({ from, to }, i) => {
    const { dx: x1, dy: y1 } = from.position;
    const { dx: x2, dy: y2 } = to.position;
    const cy = (y1 + y2) / 2 - RELATIONSHIP_BOW;
    setBox(linkBoxes, i, Math.min(x1, x2) - linkPad, Math.min(y1, y2, cy) - linkPad, Math.max(x1, x2) + linkPad, Math.max(y1, y2) + linkPad);
  });
  return { ends: new Set(named.keys()), links, linkGrid: new BoxGrid(linkBoxes) };
}

function buildParts(doc: MapDocument, topics: readonly MapNode[]): IndexParts {
  const count = topics.length;
  const topicBoxes = new Float64Array(4 * count);
  for (let i = 0; i < count; i++) topicBox(topicBoxes, i, topics[i]);

  // An edge is its parent's place in `topics` and the child's place in the parent's `childIds`.
  const nodes = doc.nodes;
  let edgeCount = 0;
  for (let i = 0; i < count; i++) if (!topics[i].isCollapsed) edgeCount += childIdsOf(topics[i]).length;
  const edgeStart = new Int32Array(count + 1);
  const edgeParent = new Int32Array(edgeCount);
  const edgeSlot = new Int32Array(edgeCount);
  const edgeChild: MapNode[] = [];
  const edgeBoxes = new Float64Array(4 * edgeCount);
  const pad = Number.isFinite(doc.lineWidth) ? Math.abs(doc.lineWidth) : 0;
  let e = 0;
  for (let i = 0; i < count; i++) {
    edgeStart[i] = e;
    const parent = topics[i];
    if (parent.isCollapsed) continue;
    const childIds = childIdsOf(parent);
    for (let k = 0; k < childIds.length; k++) {
      if (!Object.hasOwn(nodes, childIds[k])) continue;
      const child = nodes[childIds[k]];
      edgeParent[e] = i;
      edgeSlot[e] = k;
      edgeChild.push(child);
      setBox(edgeBoxes, e, ...edgeBox(parent, child, pad));
      e++;
    }
  }
  edgeStart[count] = e;

  return {
    topics, topicGrid: new BoxGrid(topicBoxes), edgeStart, edgeParent, edgeSlot, edgeChild,
    edgeGrid: new BoxGrid(edgeBoxes.subarray(0, 4 * e)), pad, ...linkParts(doc, topics), version: 0,
  };
}

/**
 * Brings `parts` from `prev` to `doc`, whose topics are `topics`: the same topics in the same
 * places as before, some with new records (`changed`, by id). Only their boxes and the boxes of
 * their edges move.
 */
function patchParts(parts: IndexParts, doc: MapDocument, topics: readonly MapNode[], changed: Map<string, MapNode>) {
  const prevTopics = parts.topics;
  const { topicGrid, edgeStart, edgeChild, edgeGrid, pad } = parts;
  parts.version++;
  const box = new Float64Array(4);
  let linksMoved = false;
  for (let i = 0; i < topics.length; i++) {
    const node = topics[i];
    if (node === prevTopics[i]) continue;
    topicBox(box, 0, node);
    topicGrid.move(i, box[0], box[1], box[2], box[3]);
    for (let e = edgeStart[i]; e < edgeStart[i + 1]; e++) edgeGrid.move(e, ...edgeBox(node, edgeChild[e], pad));
    if (parts.ends.has(node.id)) linksMoved = true;
  }
  parts.topics = topics;
  // A child's edge comes from its parent's place in the list, and its record from the document.
  for (let e = 0; e < edgeChild.length; e++) {
    const child = changed.get(edgeChild[e].id);
    if (child === undefined || child === edgeChild[e]) continue;
    edgeChild[e] = child;
    edgeGrid.move(e, ...edgeBox(topics[parts.edgeParent[e]], child, pad));
  }
  if (linksMoved) Object.assign(parts, linkParts(doc, topics));
}

// An index whose parts were patched for a newer document (one a render made and then dropped, say)
// still answers for its own document, from parts of its own built on first need.
function answer(shared: IndexParts, doc: MapDocument, topics: readonly MapNode[]): CullIndex {
  const version = shared.version;
  let own: IndexParts | null = null;
  const parts = () => (shared.version === version ? shared : (own ??= buildParts(doc, topics)));
  return {
    topicsIn(r) {
      const { topicGrid, topics } = parts();
      return topicGrid.query(r).map((i) => topics[i]);
    },
    edgesIn(r, dragged) {
      const { topics, edgeParent, edgeSlot, edgeChild, edgeGrid } = parts();
      const found: EdgeItem[] = [];
      for (const i of edgeGrid.query(r)) {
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
  return answer(buildParts(doc, topics), doc, topics);
}

/**
 * `buildCullIndex` that patches its last index when an edit only changed some topics' records
 * (their text, style or position) and builds afresh otherwise.
 */
export function createCullIndexer(changedTopics: ChangedTopics = compareTopics): (doc: MapDocument, topics: readonly MapNode[]) => CullIndex {
  let lastDoc: MapDocument | null = null;
  let lastTopics: readonly MapNode[] | null = null;
  let parts: IndexParts | null = null;
  let last: CullIndex | null = null;
  return (doc, topics) => {
    if (doc === lastDoc && topics === lastTopics && last) return last;
    const changed = parts && lastDoc ? patchable(lastDoc, doc, parts.topics, topics, changedTopics) : null;
    if (parts && changed) patchParts(parts, doc, topics, changed);
    else parts = buildParts(doc, topics);
    lastDoc = doc;
    lastTopics = topics;
    last = answer(parts, doc, topics);
    return last;
  };
}

/** The changed records when `next` differs from `prev` only in them and the visible list kept its places. */
function patchable(
  prev: MapDocument,
  next: MapDocument,
  prevTopics: readonly MapNode[],
  topics: readonly MapNode[],
  changedTopics: ChangedTopics,
) {
  if (prev.lineWidth !== next.lineWidth && !(Number.isNaN(prev.lineWidth) && Number.isNaN(next.lineWidth))) return null;
  if (prev.relationships !== next.relationships || topics.length !== prevTopics.length) return null;
  const changed = changedTopics(prev, next);
  if (changed === null) return null;
  for (let i = 0; i < topics.length; i++) {
    const node = topics[i];
    if (node !== prevTopics[i] && (node.id !== prevTopics[i].id || changed.get(node.id) !== node)) return null;
  }
  return changed;
}

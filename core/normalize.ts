// What every document read from a file goes through before it enters a tab: topics copied with
// their picture box bounded, the cross-link list defaulted, a broken tree repaired, and the
// automatic layout run in the document's own layout.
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
// A document that already holds every invariant comes out equal to its input, apart from the
// picture box and the positions the layout computes.
import { layoutDocument } from "./layout";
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

/** The document as loaded into a tab: repaired, pictures bounded to 200 × 200, laid out. */
export function normalizeLoadedDocument(doc: MapDocument): MapDocument {
  const repaired = repairDocument(doc);
  return layoutDocument(repaired, repaired.layout);
}

/** Copies every topic, bounds picture boxes and repairs the tree; no layout. */
export function repairDocument(doc: MapDocument): MapDocument {
  const out: MapDocument = { ...doc };
  if (typeof out.fileName !== "string") out.fileName = typeof out.fileName === "number" ? String(out.fileName) : "";
  if (typeof out.rootId !== "string") out.rootId = typeof out.rootId === "number" ? String(out.rootId) : "root";
  if (!isFiniteNumber(out.lineWidth)) out.lineWidth = DEFAULT_LINE_WIDTH;
  if (!isFiniteNumber(out.nodeSpacingH)) out.nodeSpacingH = DEFAULT_SPACING_H;
  if (!isFiniteNumber(out.nodeSpacingV)) out.nodeSpacingV = DEFAULT_SPACING_V;
  out.nodes = repairTree(copyTopics(out.nodes as unknown), out.rootId);
  out.relationships = repairRelationships(out.relationships as unknown);
  return out;
}

function copyTopics(nodes: unknown): Record<string, MapNode> {
  const out: Record<string, MapNode> = {};
  if (typeof nodes !== "object" || nodes === null || Array.isArray(nodes)) return out;
  for (const key of Object.keys(nodes)) {
    const raw = (nodes as Record<string, unknown>)[key];
    if (typeof raw !== "object" || raw === null || Array.isArray(raw)) continue;
    setOwn(out, key, boundPicture(repairFields(key, raw as Record<string, unknown>)));
  }
  return out;
}

// The common case, a sound topic, costs one copy and a few type checks.
function repairFields(key: string, raw: Record<string, unknown>): MapNode {
  const sound =
    raw.id === key &&
    typeof raw.text === "string" &&
    isFiniteNumber(raw.color) &&
    isSoundPosition(raw.position) &&
    (raw.parentId === null || typeof raw.parentId === "string") &&
    Array.isArray(raw.childIds);
  if (sound) return { ...raw } as unknown as MapNode;
  // A broken topic is rebuilt with the six members every topic has in front, in their usual order.
  const { id: _id, text, color, position, parentId, childIds, ...rest } = raw;
  return {
    id: key,
    text: typeof text === "string" ? text : typeof text === "number" ? String(text) : "",
    color: isFiniteNumber(color) ? color : DEFAULT_ROOT_COLOR,
    position: repairPosition(position),
    parentId: typeof parentId === "string" ? parentId : null,
    childIds: Array.isArray(childIds) ? childIds : [],
    ...rest,
  } as MapNode;
}

function isSoundPosition(value: unknown): boolean {
  if (typeof value !== "object" || value === null) return false;
  const { dx, dy } = value as Record<string, unknown>;
  return isFiniteNumber(dx) && isFiniteNumber(dy);
}

function repairPosition(value: unknown): MapNode["position"] {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return { dx: 0, dy: 0 };
  const { dx, dy } = value as Record<string, unknown>;
  return { ...value, dx: isFiniteNumber(dx) ? dx : 0, dy: isFiniteNumber(dy) ? dy : 0 };
}

// The box is bounded on the width first, then on the height; the other side keeps the aspect,
// rounded half up (400 × 300 gives 200 × 150, 300 × 600 gives 100 × 200).
function boundPicture(node: MapNode): MapNode {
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
  return node;
}

// Works on the fresh copies from `copyTopics`, changing only what is broken.
function repairTree(nodes: Record<string, MapNode>, rootId: string): Record<string, MapNode> {
  const ids = Object.keys(nodes);
  const exists = (id: unknown): id is string => typeof id === "string" && Object.hasOwn(nodes, id);

  // The parent that keeps each listed topic: the one its parentId names when that one lists it,
  // otherwise the first that lists it.
  const owner = new Map<string, string>();
  for (const id of ids) {
    const node = nodes[id];
    const children = cleanChildIds(node, exists);
    if (children !== node.childIds) node.childIds = children;
    for (const child of children) {
      if (nodes[child].parentId === id || !owner.has(child)) owner.set(child, id);
    }
  }
  const extended = new Set<string>();
  for (const id of ids) {
    const parentId = nodes[id].parentId;
    if (owner.has(id) || id === rootId || !exists(parentId) || parentId === id) continue;
    owner.set(id, parentId);
    const parent = nodes[parentId];
    // The list may still be the file's own array; copy it once before appending to it.
    if (!extended.has(parentId)) parent.childIds = [...parent.childIds];
    extended.add(parentId);
    parent.childIds.push(id);
  }

  const visited = new Set<string>();
  const walkFrom = (start: string): void => {
    visited.add(start);
    if (nodes[start].parentId !== null) nodes[start].parentId = null;
    const stack = [start];
    while (stack.length > 0) {
      const id = stack.pop()!;
      const node = nodes[id];
      let kept: string[] | undefined;
      const children = node.childIds;
      for (let i = 0; i < children.length; i++) {
        const child = children[i];
        if (owner.get(child) === id && !visited.has(child)) {
          visited.add(child);
          if (nodes[child].parentId !== id) nodes[child].parentId = id;
          stack.push(child);
          kept?.push(child);
        } else if (!kept) {
          kept = children.slice(0, i);
        }
      }
      if (kept) node.childIds = kept;
    }
  };
  if (exists(rootId)) walkFrom(rootId);
  for (const id of ids) if (!visited.has(id) && !owner.has(id)) walkFrom(id);
  for (const id of ids) if (!visited.has(id)) walkFrom(id);
  return nodes;
}

// The child list without ids that name no topic, name the topic itself or repeat; the list
// itself when nothing is dropped.
function cleanChildIds(node: MapNode, exists: (id: unknown) => id is string): string[] {
  const children = node.childIds;
  let seen: Set<string> | undefined;
  let kept: string[] | undefined;
  for (let i = 0; i < children.length; i++) {
    const child = children[i];
    let keep = exists(child) && child !== node.id;
    if (keep && children.length > 1) {
      seen ??= new Set();
      keep = !seen.has(child);
      seen.add(child);
    }
    if (keep) kept?.push(child);
    else kept ??= children.slice(0, i);
  }
  return kept ?? children;
}

// Cross-links to missing topics stay until the first commit removes them; entries that are not
// records could not even be checked there, so they go now.
function repairRelationships(list: unknown): Relationship[] {
  if (!Array.isArray(list)) return [];
  const isRecord = (r: unknown) => typeof r === "object" && r !== null && !Array.isArray(r);
  return list.every(isRecord) ? [...list] : list.filter(isRecord);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

// What every importer reads a file into, and how that becomes one of our documents. The readers
// only understand their format; ids, colours, topic records, cross-links and the layout are made
// here once, so every format gives maps that look as if they had been drawn in the editor.
import { layoutDocument, layoutFreshDocument } from "../layout";
import type { TextMeasurer } from "../metrics";
import {
  createDocument,
  NEW_TOPIC_ATTRIBUTES,
  RELATIONSHIP_COLOR,
  ROOT_TEXT,
  type ArgbColor,
  type MapDocument,
  type MapNode,
} from "../model";

/** A topic as a file describes it; only `text` and `children` are always there. */
export interface ImportedTopic {
  text: string;
  note?: string;
  link?: string;
  subtitle?: string;
  /** Border colour (and the colour of the edges to its children). */
  color?: ArgbColor;
  textColor?: ArgbColor;
  icon?: string;
  collapsed?: boolean;
  /** The file's own id of the topic, which its cross-links name. */
  key?: string;
  children: ImportedTopic[];
}

/** A topic that stands outside the root's tree, placed relative to the root's centre. */
export interface FloatingTopic {
  topic: ImportedTopic;
  x: number;
  y: number;
}

export interface ImportedMap {
  /** The map's name, "" when the file gives none (the caller then uses the file's name). */
  title: string;
  root: ImportedTopic;
  floating: FloatingTopic[];
  /** Cross-links by the file's keys of their ends. */
  links: { from: string; to: string }[];
}

export interface BuildOptions {
  /** The layout the map is placed in and keeps (the setting `defaultLayout`). */
  layout: number;
  edgeStyle: number;
  /** The root's colour, which topics without a colour of their own inherit. */
  rootColor: ArgbColor;
  measurer?: TextMeasurer | null;
  /** The clock ids are made from; Date.now by default. */
  now?: () => number;
}

/** An empty topic, for readers that fill it in step by step. */
export function newImportedTopic(text = ""): ImportedTopic {
  return { text, children: [] };
}

/**
 * The document of an imported map, laid out in `options.layout` and named `title` (or
 * `fallbackName` when the file gave none). Ids have the usual form "n_<ms>_<0–999>", handed out
 * in order so a map of any size gets unique ids at once. Cross-links whose ends are unknown, point
 * at their own start or repeat a pair are left out.
 */
export function buildMapDocument(map: ImportedMap, fallbackName: string, options: BuildOptions): MapDocument {
  const base = (options.now ?? Date.now)();
  let count = 0;
  const nextId = () => {
    const n = count++;
    return `n_${base + Math.floor(n / 1000)}_${n % 1000}`;
  };
  const doc = createDocument(options.rootColor, options.layout, options.edgeStyle);
  doc.fileName = map.title.trim() !== "" ? map.title.trim() : fallbackName;
  const nodes: Record<string, MapNode> = {};
  const idByKey = new Map<string, string>();

  const place = (topic: ImportedTopic, id: string, parentId: string | null, inherited: ArgbColor, at: { dx: number; dy: number }) => {
    // Children are written after their parent, in order, so `nodes` lists the map as it reads.
    const stack: { topic: ImportedTopic; id: string; parentId: string | null; color: ArgbColor }[] = [
      { topic, id, parentId, color: inherited },
    ];
    while (stack.length > 0) {
      const item = stack.pop()!;
      const color = item.topic.color ?? item.color;
      const childIds = item.topic.children.map(() => nextId());
      nodes[item.id] = topicRecord(item.topic, item.id, item.parentId, childIds, color, at, item.id === "root");
      if (item.topic.key !== undefined && !idByKey.has(item.topic.key)) idByKey.set(item.topic.key, item.id);
      for (let i = item.topic.children.length - 1; i >= 0; i--) {
        stack.push({ topic: item.topic.children[i], id: childIds[i], parentId: item.id, color });
      }
    }
  };

  const root = doc.nodes.root;
  const rootTopic = map.root.text.trim() === "" ? { ...map.root, text: doc.fileName || ROOT_TEXT } : map.root;
  place(rootTopic, "root", null, options.rootColor, root.position);
  const floatingIds: string[] = [];
  for (const floating of map.floating) {
    const id = nextId();
    floatingIds.push(id);
    const at = { dx: root.position.dx + finite(floating.x), dy: root.position.dy + finite(floating.y) };
    place(floating.topic, id, null, options.rootColor, at);
  }

  const relationships: MapDocument["relationships"] = [];
  const pairs = new Set<string>();
  for (const link of map.links) {
    const fromId = idByKey.get(link.from);
    const toId = idByKey.get(link.to);
    if (fromId === undefined || toId === undefined || fromId === toId) continue;
    const pair = `${fromId}->${toId}`;
    if (pairs.has(pair)) continue;
    pairs.add(pair);
    relationships.push({ id: nextId(), fromId, toId, color: RELATIONSHIP_COLOR, label: null });
  }

  let out: MapDocument = { ...doc, nodes, relationships };
  // Layout never moves floating topics, so each floating branch is laid out on its own, around
  // its own top topic, which stays where the file put it.
  for (const id of floatingIds) {
    if (nodes[id].childIds.length === 0) continue;
    out = { ...layoutBranch({ ...out, rootId: id }, options), rootId: "root" };
  }
  return layoutBranch(out, options);
}

/**
 * Lays out the tree below `doc.rootId`. The radial layout places only the root's children, and a
 * new map has every topic on the root, so there each child's branch is first laid out left to
 * right (right to left for children on the left half of the circle) and then moved along with
 * the child: the branches open outward instead of piling up on the root.
 */
function layoutBranch(doc: MapDocument, options: BuildOptions): MapDocument {
  if (options.layout !== 4) return layoutFreshDocument(doc, options.layout, options.measurer);
  const rightward = layoutDocument(doc, 0, options.measurer).nodes;
  const leftward = layoutDocument(doc, 1, options.measurer).nodes;
  const radial = layoutFreshDocument(doc, 4, options.measurer);
  const nodes = radial.nodes;
  const top = nodes[doc.rootId];
  for (const childId of top.childIds) {
    const child = nodes[childId];
    const source = child.position.dx >= top.position.dx ? rightward : leftward;
    const shiftX = child.position.dx - source[childId].position.dx;
    const shiftY = child.position.dy - source[childId].position.dy;
    const stack = [...child.childIds];
    while (stack.length > 0) {
      const id = stack.pop()!;
      const from = source[id].position;
      nodes[id] = { ...nodes[id], position: { dx: from.dx + shiftX, dy: from.dy + shiftY } };
      for (const next of nodes[id].childIds) stack.push(next);
    }
  }
  return radial;
}

function topicRecord(
  topic: ImportedTopic,
  id: string,
  parentId: string | null,
  childIds: string[],
  color: ArgbColor,
  at: { dx: number; dy: number },
  isRoot: boolean,
): MapNode {
  const node: MapNode = {
    id,
    text: isRoot && topic.text.trim() === "" ? ROOT_TEXT : topic.text,
    color,
    position: { dx: at.dx, dy: at.dy },
    parentId,
    childIds,
    ...NEW_TOPIC_ATTRIBUTES,
  };
  if (isRoot) node.fontSize = 16;
  else node.shape = "rounded-rectangle";
  if (topic.collapsed && childIds.length > 0) node.isCollapsed = true;
  if (topic.textColor !== undefined) node.textColor = topic.textColor;
  if (nonEmpty(topic.icon)) node.icon = topic.icon;
  if (nonEmpty(topic.subtitle)) node.subtitle = topic.subtitle;
  if (nonEmpty(topic.link)) node.link = topic.link;
  if (nonEmpty(topic.note)) node.note = topic.note;
  return node;
}

const nonEmpty = (text: string | undefined): text is string => text !== undefined && text.trim() !== "";
const finite = (value: number) => (Number.isFinite(value) ? Math.max(-1e6, Math.min(1e6, value)) : 0);

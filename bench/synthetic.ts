// Synthetic maps for the benchmarks: a root with a bushy tree below it, Latin and Japanese titles
// (some on two lines), a few pictures, notes, links, subtitles and icons, some floating topics
// and cross-links. The same seed always gives the same map.
import { layoutDocument } from "../core/layout";
import { createDocument, NEW_TOPIC_ATTRIBUTES, type MapDocument, type MapNode, type Relationship } from "../core/model";
import { subtreeIds } from "../core/subtree";

const LATIN = ["Planning", "Budget", "Research", "Design review", "Launch", "Marketing", "Risks", "Hiring", "Roadmap", "Notes", "Follow up", "Quarterly goals"];
const JAPANESE = ["企画", "予算の見直し", "調査", "デザインレビュー", "公開準備", "広報", "リスク管理", "採用計画", "ロードマップ", "議事録", "次の打ち合わせ", "四半期の目標"];
const ICONS = ["🚀", "📌", "✅", "💡", "⚠️"];
const COLORS = [4278221567, 4294198070, 4283215696, 4294940672, 4288423856, 4278238420];

// A small PNG-sized payload, so that maps with pictures weigh what real ones do per picture.
const PICTURE = "data:image/jpeg;base64," + "/9j/4AAQSkZJRgABAQAAAQABAAD".repeat(150);

/** A deterministic pseudo-random source (mulberry32). */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** A map of `count` topics (the root included), about 1 in 200 of them floating. */
export function syntheticMap(count: number, seed = 1): MapDocument {
  const rand = random(seed);
  const pick = <T>(list: readonly T[]): T => list[Math.floor(rand() * list.length)];
  const base = createDocument();
  const nodes: Record<string, MapNode> = { root: { ...base.nodes.root, childIds: [] } };
  const ids = ["root"];
  // Open parents take children in turn; a parent closes after 2–8 children, which gives the
  // broad, a few levels deep trees that people draw.
  const open: string[] = ["root"];
  const room = new Map<string, number>([["root", 8]]);
  for (let i = 1; i < count; i++) {
    const id = `n_${1718000000000 + i}_${i % 1000}`;
    const floating = i % 200 === 0;
    const parentId = floating ? null : open[Math.floor(rand() * Math.min(open.length, 6))];
    const words = rand() < 0.5 ? JAPANESE : LATIN;
    const text = rand() < 0.1 ? `${pick(words)}\n${pick(words)}` : `${pick(words)} ${i}`;
    const node: MapNode = {
      id,
      text,
      color: pick(COLORS),
      position: floating ? { dx: 5000 + i, dy: -2000 } : { dx: 0, dy: 0 },
      parentId,
      childIds: [],
      ...NEW_TOPIC_ATTRIBUTES,
      shape: "rounded-rectangle",
    };
    const r = rand();
    if (r < 0.03) Object.assign(node, { imageData: PICTURE, imageWidth: 160, imageHeight: 120 });
    else if (r < 0.13) node.note = `${pick(JAPANESE)}について確認する。Check ${pick(LATIN).toLowerCase()}.`;
    else if (r < 0.18) node.link = `https://example.com/${i}`;
    else if (r < 0.23) node.subtitle = pick(LATIN);
    if (rand() < 0.08) node.icon = pick(ICONS);
    nodes[id] = node;
    ids.push(id);
    if (parentId !== null) {
      nodes[parentId].childIds.push(id);
      const left = room.get(parentId)! - 1;
      if (left === 0) {
        open.splice(open.indexOf(parentId), 1);
        room.delete(parentId);
      } else {
        room.set(parentId, left);
      }
    }
    open.push(id);
    room.set(id, 2 + Math.floor(rand() * 7));
    if (open.length === 0) open.push(id);
  }
  // A floating topic's branch stands laid out around it, as a branch dragged off the tree keeps
  // its shape; left at the origin, the branches of all floating topics would pile up beside the
  // root, hundreds of boxes on one spot, which no map that a person made holds.
  for (const id of ids) if (id !== "root" && nodes[id].parentId === null) layOutFloatingBranch(base, nodes, id);
  const relationships: Relationship[] = [];
  for (let k = 0; k < Math.floor(count / 100); k++) {
    relationships.push({ id: `r_${k}`, fromId: pick(ids), toId: pick(ids), color: 4286340287, label: null });
  }
  return { ...base, fileName: `Synthetic ${count}`, nodes, relationships };
}

/** Lays out the branch of floating topic `id` around it, in place. */
function layOutFloatingBranch(base: MapDocument, nodes: Record<string, MapNode>, id: string): void {
  const branch: Record<string, MapNode> = {};
  for (const key of subtreeIds({ ...base, nodes }, id)) branch[key] = nodes[key];
  const laid = layoutDocument({ ...base, rootId: id, nodes: branch }, 0);
  for (const key of Object.keys(branch)) nodes[key] = laid.nodes[key];
}

/** The topics the edit benchmarks work on, picked the same way for every benchmark. */
export interface BenchTopics {
  /** The branch of the root's tree whose size is nearest 1,000 topics, and that size. */
  branch: string;
  branchSize: number;
  /** A leaf of the root's tree outside the branch, from the second half of the map. */
  leaf: string;
  /** A leaf inside the branch, and the branch's first child. */
  innerLeaf: string;
  renamed: string;
}

export function benchTopics(doc: MapDocument): BenchTopics {
  const nodes = doc.nodes;
  const subtree = (id: string): string[] => {
    const found: string[] = [];
    const stack = [id];
    while (stack.length > 0) {
      const x = stack.pop()!;
      found.push(x);
      stack.push(...nodes[x].childIds);
    }
    return found;
  };
  const inTree = Object.keys(nodes).filter((id) => {
    let x = id;
    while (nodes[x].parentId !== null) x = nodes[x].parentId!;
    return x === doc.rootId;
  });
  let branch = inTree[1];
  let best = Infinity;
  for (const id of inTree.slice(1, 2000)) {
    const gap = Math.abs(subtree(id).length - 1000);
    if (gap < best) [best, branch] = [gap, id];
  }
  const inside = new Set(subtree(branch));
  const leaves = inTree.filter((id) => nodes[id].childIds.length === 0);
  const leaf = leaves.find((id, i) => i > leaves.length / 2 && !inside.has(id))!;
  const innerLeaf = [...inside].find((id) => nodes[id].childIds.length === 0)!;
  return { branch, branchSize: inside.size, leaf, innerLeaf, renamed: nodes[branch].childIds[0] };
}

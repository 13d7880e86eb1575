import type { MapDocument, MapNode } from "../core/model";

/**
 * A small frozen map for tests: `tree` lists each topic's children; `extra` overrides fields. Topics
 * not reachable from a listed parent get a null parent unless `extra` says otherwise.
 */
export function testMap(tree: Record<string, string[]>, extra: Record<string, Partial<MapNode>> = {}, rootId = "A"): MapDocument {
  const ids = new Set<string>(Object.keys(tree));
  for (const children of Object.values(tree)) for (const c of children) ids.add(c);
  for (const id of Object.keys(extra)) ids.add(id);
  const parent: Record<string, string> = {};
  for (const [p, children] of Object.entries(tree)) for (const c of children) parent[c] = p;
  const nodes: Record<string, MapNode> = {};
  let i = 0;
  for (const id of ids) {
    nodes[id] = Object.freeze({
      id,
      text: id,
      color: 0xff007aff,
      position: { dx: 100 * i, dy: 50 * i++ },
      parentId: parent[id] ?? null,
      childIds: tree[id] ?? [],
      isCollapsed: false,
      ...extra[id],
    }) as MapNode;
  }
  return Object.freeze({
    version: 1,
    fileName: "",
    rootId,
    layout: 0,
    edgeStyle: 0,
    lineWidth: 2.5,
    nodeSpacingH: 200,
    nodeSpacingV: 50,
    nodes: Object.freeze(nodes),
    relationships: [],
  }) as MapDocument;
}

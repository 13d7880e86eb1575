// Identifiers of topics, cross-links and tabs: "n_", the epoch milliseconds, "_", 0–999.
import type { MapDocument } from "./model";

/** Injected clock and random source, so tests can force collisions. */
export interface IdContext {
  /** Time source in epoch milliseconds; Date.now by default. */
  now?: () => number;
  /** Uniform number in [0, 1); Math.random by default. */
  random?: () => number;
}

/**
 * A fresh id such as "n_1718000000000_42", different from every topic and relationship id of
 * `doc` and from every id in `issued` (to which it is added, so a paste that creates many topics
 * in one millisecond passes the same set each time). Tabs pass their open ids as `issued`.
 */
export function newId(doc?: MapDocument | null, issued?: Set<string>, context: IdContext = {}): string {
  const now = context.now ?? Date.now;
  const random = context.random ?? Math.random;
  const taken = (id: string): boolean =>
    (issued?.has(id) ?? false) || (doc ? isDocumentId(doc, id) : false);
  let bump = 0;
  for (let attempt = 1; ; attempt++) {
    const n = Math.min(999, Math.floor(random() * 1000));
    const id = `n_${now() + bump}_${n}`;
    if (!taken(id)) {
      issued?.add(id);
      return id;
    }
    // All thousand numbers of one millisecond can be in use (a large paste with a stopped or
    // coarse clock); move on to the next millisecond rather than spin.
    if (attempt % 4000 === 0) bump++;
  }
}

function isDocumentId(doc: MapDocument, id: string): boolean {
  const nodes = doc.nodes as unknown;
  if (typeof nodes === "object" && nodes !== null && Object.hasOwn(nodes, id)) return true;
  const rels = doc.relationships as unknown;
  return Array.isArray(rels) && rels.some((r) => typeof r === "object" && r !== null && r.id === id);
}

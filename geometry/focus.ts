import type { MapDocument } from "../core/model";

export interface FocusInput {
  primaryId: string | null;
  selectedIds: readonly string[];
  focusId: string | null;
}

export interface FocusResult {
  primaryId: string | null;
  selectedIds: string[];
  focusId: string | null;
}

/**
 * The ribbon's focus toggle. The target is the primary selection, else the first selected topic,
 * else the current focus, else the root; focusing the root focuses its first child instead, since
 * focusing the whole tree would show nothing new. Toggling the focused topic again ends focus mode.
 */
export function toggleFocus(doc: MapDocument, input: FocusInput): FocusResult {
  let target = input.primaryId ?? input.selectedIds[0] ?? input.focusId ?? doc.rootId;
  const root = doc.nodes[doc.rootId];
  if (target === doc.rootId && root && root.childIds.length > 0) target = root.childIds[0];
  if (!Object.hasOwn(doc.nodes, target)) {
    return { primaryId: input.primaryId, selectedIds: [...input.selectedIds], focusId: input.focusId };
  }
  return { primaryId: target, selectedIds: [target], focusId: input.focusId === target ? null : target };
}

/** Focus mode ends by itself when its topic leaves the document. */
export function validFocus(doc: MapDocument, focusId: string | null): string | null {
  return focusId !== null && Object.hasOwn(doc.nodes, focusId) ? focusId : null;
}

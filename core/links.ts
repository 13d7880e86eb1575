// Cross-link clean-up and the check of link addresses.
import { getNode } from "./access";
import type { MapDocument, Relationship } from "./model";

/**
 * The document with its cross-links filtered: both ends must name topics and each ordered pair
 * (fromId, toId) is kept once, the first one winning. Returns `doc` itself when nothing changes.
 */
export function sanitizeRelationships(doc: MapDocument): MapDocument {
  const list = doc.relationships as unknown;
  if (!Array.isArray(list)) return { ...doc, relationships: [] };
  const pairs = new Set<string>();
  const kept: Relationship[] = [];
  for (const rel of list as unknown[]) {
    if (typeof rel !== "object" || rel === null) continue;
    const { fromId, toId } = rel as Relationship;
    if (!getNode(doc, fromId) || !getNode(doc, toId)) continue;
    const pair = `${fromId}->${toId}`;
    if (pairs.has(pair)) continue;
    pairs.add(pair);
    kept.push(rel as Relationship);
  }
  return kept.length === list.length ? doc : { ...doc, relationships: kept };
}

const SAFE_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

interface UrlParser {
  new (input: string): { protocol: string };
}

/**
 * The link to show and open, trimmed but otherwise as typed, or undefined: absolute http(s),
 * mailto and tel addresses, and paths on our own origin ("/docs/a" but not "//host").
 */
export function safeLinkUrl(text: string | null | undefined): string | undefined {
  if (typeof text !== "string") return undefined;
  const trimmed = text.trim();
  if (trimmed === "") return undefined;
  const protocol = parseProtocol(trimmed);
  if (protocol !== undefined) return SAFE_SCHEMES.has(protocol) ? trimmed : undefined;
  return trimmed.startsWith("/") && !trimmed.startsWith("//") ? trimmed : undefined;
}

// The web view's WHATWG URL parser; without one nothing parses as an absolute address.
function parseProtocol(text: string): string | undefined {
  const Url = (globalThis as { URL?: UrlParser }).URL;
  if (!Url) return undefined;
  try {
    return new Url(text).protocol;
  } catch {
    return undefined;
  }
}

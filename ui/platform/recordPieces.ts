// Large records stored in pieces. Handing IndexedDB one value copies it on the page's thread (about
// 200 ms for a 13-million-character session record in Chromium here; about 3 ms for one piece), which would stall frames
// while the user works. A record given as parts (storage.ts) or longer than PIECE_CHARS is
// therefore stored as pieces, each in a transaction of its own with the thread handed back in
// between, and the record itself becomes a small marker listing its segments in order: short
// parts inline, long ones as the keys of their pieces. A part that is the same string as a part of
// the text the record held before keeps its pieces, so a session write after an edit of one tab
// stores that tab's text and not the others'.
//
// The marker is written in one last transaction that also drops the pieces no longer named. Until
// it commits, the record still names the previous, complete pieces, so a write cut short (a crash,
// a kill, a full disk) leaves the last good text in place.
//
// A piece's key is the record's key, NUL, the write's generation, NUL, its index: no key of the
// editor contains NUL, so pieces never meet a real record.

export const PIECE_CHARS = 128 * 1024;
/** Parts up to this length go inline in the marker. */
export const INLINE_CHARS = 4096;
const MARKER = "\u0000pieces:";

/** One segment of a stored record: text inline, or the keys of the pieces that hold it. */
export type Segment = string | string[];

export const piecesMarker = (segments: readonly Segment[]) => MARKER + JSON.stringify(segments);

export const pieceKey = (key: string, gen: string, index: number) => `${key}\u0000${gen}\u0000${index}`;

export const isPieceKey = (key: string) => key.includes("\u0000");

/** The segments a marker lists, or null when the text is no marker. */
export function segmentsOf(text: string): Segment[] | null {
  if (!text.startsWith(MARKER)) return null;
  try {
    const value: unknown = JSON.parse(text.slice(MARKER.length));
    const valid =
      Array.isArray(value) &&
      value.every((s) => typeof s === "string" || (Array.isArray(s) && s.every((k) => typeof k === "string" && isPieceKey(k))));
    return valid ? (value as Segment[]) : null;
  } catch {
    return null;
  }
}

/** The text cut into pieces of at most PIECE_CHARS characters. */
export function splitText(text: string, size = PIECE_CHARS): string[] {
  const pieces: string[] = [];
  for (let at = 0; at < text.length; at += size) pieces.push(text.slice(at, at + size));
  return pieces;
}

/**
 * The records as stored, with every marker replaced by the text its segments hold, and the keys of
 * pieces no record names (left by a write cut short) to be removed. A record whose pieces are
 * incomplete is left out.
 */
export function assembleRecords(stored: ReadonlyMap<string, string>): { records: [string, string][]; orphans: string[] } {
  const records: [string, string][] = [];
  const named = new Set<string>();
  for (const [key, text] of stored) {
    if (isPieceKey(key)) continue;
    const segments = segmentsOf(text);
    if (segments === null) {
      records.push([key, text]);
      continue;
    }
    const keys = segments.flatMap((s) => (typeof s === "string" ? [] : s));
    keys.forEach((k) => named.add(k));
    if (keys.every((k) => stored.has(k))) {
      records.push([key, segments.map((s) => (typeof s === "string" ? s : s.map((k) => stored.get(k)!).join(""))).join("")]);
    }
  }
  const orphans = [...stored.keys()].filter((key) => isPieceKey(key) && !named.has(key));
  return { records, orphans };
}

/** A long part already stored, and the keys of its pieces. */
export interface StoredPart {
  text: string;
  keys: string[];
}

/**
 * How to store a text given as parts over what the record holds now: the segments of the new
 * marker, the pieces to write first, the stored parts kept, and the piece keys to drop.
 */
export function planWrite(
  key: string,
  parts: readonly string[],
  previous: readonly StoredPart[],
  gen: string,
): { segments: Segment[]; writes: [string, string][]; kept: StoredPart[]; dropped: string[] } {
  const segments: Segment[] = [];
  const writes: [string, string][] = [];
  const kept: StoredPart[] = [];
  const reused = new Set<StoredPart>();
  // Looked up by text: a map hashes each string once, where comparing with every stored part
  // could read long strings again and again.
  const byText = new Map<string, StoredPart[]>();
  for (const p of previous) byText.set(p.text, [...(byText.get(p.text) ?? []), p]);
  let inline = "";
  let index = 0;
  for (const part of parts) {
    if (part.length <= INLINE_CHARS) {
      inline += part;
      continue;
    }
    if (inline !== "") segments.push(inline);
    inline = "";
    const same = byText.get(part)?.find((p) => !reused.has(p));
    if (same) {
      reused.add(same);
      kept.push(same);
      segments.push(same.keys);
      continue;
    }
    const keys = splitText(part).map((piece) => {
      const k = pieceKey(key, gen, index++);
      writes.push([k, piece]);
      return k;
    });
    kept.push({ text: part, keys });
    segments.push(keys);
  }
  if (inline !== "") segments.push(inline);
  const dropped = previous.filter((p) => !reused.has(p)).flatMap((p) => p.keys);
  return { segments, writes, kept, dropped };
}

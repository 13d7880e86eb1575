// Large records stored in pieces. Handing IndexedDB one value copies it on the page's thread (about
// 200 ms for a 13-million-character session record in Chromium here), which would stall frames
// while the user works. A text longer than PIECE_CHARS is therefore stored as pieces, each in a
// transaction of its own with the thread handed back in between, and the record itself then
// becomes a small marker naming them, written in one last transaction that also drops the pieces
// of the text it replaces. Until that last transaction commits, the record still names the
// previous, complete pieces, so a write cut short (a crash, a kill, a full disk) leaves the last
// good text in place.
//
// A piece's key is the record's key, NUL, the write's generation, NUL, its index: no key of the
// editor contains NUL, so pieces never meet a real record.

export const PIECE_CHARS = 256 * 1024;
const MARKER = "\u0000pieces:";

/** The marker a record holds when its text is stored in `count` pieces of generation `gen`. */
export const piecesMarker = (gen: string, count: number) => `${MARKER}${gen}:${count}`;

export const pieceKey = (key: string, gen: string, index: number) => `${key}\u0000${gen}\u0000${index}`;

/** The piece keys a marker names, or null when the text is no marker. */
export function piecesNamed(key: string, text: string): string[] | null {
  if (!text.startsWith(MARKER)) return null;
  const rest = text.slice(MARKER.length);
  const colon = rest.lastIndexOf(":");
  const count = Number(rest.slice(colon + 1));
  if (colon < 0 || !Number.isInteger(count) || count < 0) return null;
  const gen = rest.slice(0, colon);
  return Array.from({ length: count }, (_, i) => pieceKey(key, gen, i));
}

/** The text cut into pieces of at most PIECE_CHARS characters. */
export function splitText(text: string, size = PIECE_CHARS): string[] {
  const pieces: string[] = [];
  for (let at = 0; at < text.length; at += size) pieces.push(text.slice(at, at + size));
  return pieces;
}

/**
 * The records as stored, with every marker replaced by the text its pieces hold, and the keys of
 * pieces no record names (left by a write cut short) to be removed. A record whose pieces are
 * incomplete is left out.
 */
export function assembleRecords(stored: ReadonlyMap<string, string>): { records: [string, string][]; orphans: string[] } {
  const records: [string, string][] = [];
  const named = new Set<string>();
  for (const [key, text] of stored) {
    if (key.includes("\u0000")) continue;
    const keys = piecesNamed(key, text);
    if (keys === null) {
      records.push([key, text]);
      continue;
    }
    keys.forEach((k) => named.add(k));
    if (keys.every((k) => stored.has(k))) records.push([key, keys.map((k) => stored.get(k)!).join("")]);
  }
  const orphans = [...stored.keys()].filter((key) => key.includes("\u0000") && !named.has(key));
  return { records, orphans };
}

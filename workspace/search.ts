// Find and replace over topic titles. Matching ignores case the way lower-casing does, one
// character (grapheme: a letter with its combining marks, an emoji sequence) at a time, and every
// match is mapped back onto the title's own characters: a letter whose lower case is longer than
// itself ("İ" becomes "i" and a combining dot) never shifts the offsets; a match never begins
// inside a character, and one that ends inside it takes the whole character, so replacing never
// cuts a character in two.
//
//   findHits(doc, "topic")                       // ids whose title contains it, in map order
//   replaceFirst("Cat catalog", "cat", "dog")    // "dog catalog"
//   replaceEvery("Cat catalog", "cat", "dog")    // "dog dogalog"
import type { MapDocument } from "../core/model";

interface Folded {
  /** The title lower-cased one character at a time. */
  text: string;
  /** For each position of `text`, the position in the title of the character it came from. */
  source: number[];
  /** For each position of `text`, whether it is the first unit of that character's lower case. */
  starts: boolean[];
}

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });
const ASCII = /^[\x00-\x7f]*$/;

function fold(title: string): Folded {
  let text = "";
  const source: number[] = [];
  const starts: boolean[] = [];
  let at = 0;
  for (const { segment: char } of graphemes.segment(title)) {
    const lower = char.toLowerCase();
    for (let i = 0; i < lower.length; i++) {
      source.push(at);
      starts.push(i === 0);
    }
    text += lower;
    at += char.length;
  }
  return { text, source, starts };
}

/** The matches of `query` in `title` as [start, end) in the title, left to right, not overlapping. */
export function matches(title: string, query: string, limit = Infinity): [number, number][] {
  if (query === "") return [];
  if (ASCII.test(title) && ASCII.test(query)) return asciiMatches(title, query, limit);
  const f = fold(title);
  const q = fold(query).text;
  const out: [number, number][] = [];
  let from = 0;
  while (out.length < limit) {
    const at = f.text.indexOf(q, from);
    if (at < 0) break;
    if (!f.starts[at]) {
      from = at + 1;
      continue;
    }
    let end = at + q.length;
    while (end < f.text.length && !f.starts[end]) end++;
    const start = f.source[at];
    const stop = end < f.text.length ? f.source[end] : title.length;
    out.push([start, stop]);
    from = end;
  }
  return out;
}

// Plain text: lower-casing keeps every position and every character is one unit.
function asciiMatches(title: string, query: string, limit: number): [number, number][] {
  const text = title.toLowerCase();
  const q = query.toLowerCase();
  const out: [number, number][] = [];
  for (let at = text.indexOf(q); at >= 0 && out.length < limit; at = text.indexOf(q, at + q.length)) out.push([at, at + q.length]);
  return out;
}

/** The ids of the topics whose title contains the query, ignoring case, in the order of the map. */
export function findHits(doc: MapDocument, query: string): string[] {
  if (query === "") return [];
  const hits: string[] = [];
  for (const [id, node] of Object.entries(doc.nodes)) {
    if (typeof node?.text === "string" && matches(node.text, query, 1).length > 0) hits.push(id);
  }
  return hits;
}

function replaceAt(title: string, found: [number, number][], replacement: string): string {
  let out = "";
  let at = 0;
  for (const [start, end] of found) {
    out += title.slice(at, start) + replacement;
    at = end;
  }
  return out + title.slice(at);
}

/** The title with its first match of the query replaced. */
export function replaceFirst(title: string, query: string, replacement: string): string {
  return replaceAt(title, matches(title, query, 1), replacement);
}

/** The title with every match of the query replaced. */
export function replaceEvery(title: string, query: string, replacement: string): string {
  return replaceAt(title, matches(title, query), replacement);
}

// The native file: the document record itself as JSON text with a two-space indent.
//
// The platform's JSON writer already produces exactly the encodings a file needs: members in
// insertion order, the shortest decimal that reads back to the same double (plain notation from
// 0.000001 up to 10^21, exponent notation with a signed exponent outside), -0 as 0, non-finite
// numbers as null, control characters escaped (\n, \t, ... and \u00xx in lower case) and every
// other character, Japanese text and emoji included, written as itself. Members whose value is
// undefined are left out, which is how a field a topic never had stays unwritten.
//
// One limit of plain records: a member name that is a canonical array index ("0", "42") is
// ordered before the others, numerically, so such names do not keep the order of the file.
import type { MapDocument } from "./model";

/** The document as the native JSON text: two-space indent, no final line break. */
export function writeNativeDocument(doc: MapDocument): string {
  return JSON.stringify(doc, null, 2);
}

/** The document as JSON on one line, no blanks between tokens. */
export function writeCompactDocument(doc: MapDocument): string {
  return JSON.stringify(doc);
}

/**
 * Parses a native file. Throws the JSON parser's own error for a syntax error and
 * Error("Invalid file") when the value is not a map; a missing or malformed relationship list
 * reads as an empty one. Topics are not checked here: `normalizeLoadedDocument` repairs them.
 */
export function readNativeDocument(text: string): MapDocument {
  return acceptParsedDocument(JSON.parse(text));
}

/**
 * The checks that every document reader applies to a parsed JSON value: it must carry `nodes`
 * (not null, false, 0 or ""), and `relationships` becomes an empty list unless it is a list.
 *
 * A `nodes` member that is not a record of topics (true, a number, a text, a list) is rejected
 * as well: no version ever wrote one, and reading it as an empty map would replace the user's
 * tab with nothing rather than report the file as unreadable.
 */
export function acceptParsedDocument(value: unknown): MapDocument {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw invalidFile();
  const record = value as Record<string, unknown>;
  const nodes = record.nodes;
  if (!nodes) throw invalidFile();
  if (typeof nodes !== "object" || Array.isArray(nodes)) throw invalidFile();
  if (!Array.isArray(record.relationships)) record.relationships = [];
  return record as unknown as MapDocument;
}

function invalidFile(): Error {
  return new Error("Invalid file");
}

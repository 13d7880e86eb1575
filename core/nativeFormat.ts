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
import { narrowJson } from "./jsonText";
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
 * How deeply values may nest in a file, counting the document record as level 1. A document the
 * editor writes nests four levels (document, `nodes`, topic, `position`); topic depth lives in
 * `parentId` and `childIds`, not in nesting, so a chain of 30,000 topics is still four levels.
 * Only members unknown to the model can nest deeper, and 128 leaves them far more room than any
 * record a later version might carry. The limit is what keeps a file savable: the writer recurses
 * once per level (Node gives up near 4,100 levels, WebKit between 20,000 and 50,000), and with a
 * two-space indent a chain nested d levels deep is written as about 2·d² blanks, so a 24 KB file
 * of brackets nested 5,000 deep would save as hundreds of megabytes. At 128 levels the written
 * text is at most about 128 times the size of a compact input.
 */
export const MAX_NESTING_DEPTH = 128;

/**
 * The failure of a reader for a text that is valid JSON but no map it can open. The message is
 * always "Invalid file", which is what the open and import flows report; `reason` says why in a
 * few words, and `fileName` names the file when the caller knew it (see `readDocumentFile`).
 */
export class InvalidFileError extends Error {
  constructor(
    readonly reason: string,
    readonly fileName: string | null = null,
  ) {
    super("Invalid file");
    this.name = "InvalidFileError";
  }

  /** One line for a log: `Invalid file "plan.nloom": values nested more than 128 levels deep`. */
  get detail(): string {
    return `${this.message}${this.fileName === null ? "" : ` ${JSON.stringify(this.fileName)}`}: ${this.reason}`;
  }

  /** The same failure, naming the file it came from. */
  inFile(fileName: string): InvalidFileError {
    return new InvalidFileError(this.reason, fileName);
  }
}

/**
 * Parses a native file. Throws the JSON parser's own error for a syntax error and an
 * `InvalidFileError` (message "Invalid file") when the value is not a map or nests deeper than
 * `MAX_NESTING_DEPTH`; a missing or malformed relationship list reads as an empty one, and a
 * number beyond the double range (1e999) as null. Topics are not checked here:
 * `normalizeLoadedDocument` repairs them.
 */
export function readNativeDocument(text: string): MapDocument {
  return acceptParsedDocument(JSON.parse(narrowJson(text)));
}

/**
 * The checks that every document reader applies to a freshly parsed JSON value, which it changes
 * in place: it must carry `nodes` (not null, false, 0 or ""), nest no deeper than
 * `MAX_NESTING_DEPTH`; a number beyond the double range becomes null, as saving would store it,
 * and `relationships` becomes an empty list unless it is a list.
 *
 * A `nodes` member that is not a record of topics (true, a number, a text, a list) is rejected
 * as well: no version ever wrote one, and reading it as an empty map would replace the user's
 * tab with nothing rather than report the file as unreadable.
 */
export function acceptParsedDocument(value: unknown): MapDocument {
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    throw new InvalidFileError("the file holds no document record");
  }
  const record = value as Record<string, unknown>;
  const nodes = record.nodes;
  if (!nodes || typeof nodes !== "object" || Array.isArray(nodes)) {
    throw new InvalidFileError("the document has no record of topics");
  }
  if (settleParsedValue(record, MAX_NESTING_DEPTH)) {
    throw new InvalidFileError(`values nested more than ${MAX_NESTING_DEPTH} levels deep`);
  }
  if (!Array.isArray(record.relationships)) record.relationships = [];
  return record as unknown as MapDocument;
}

/**
 * Walks a freshly parsed value and answers whether any object or array inside it sits more than
 * `limit` levels down (`value` itself is level 1). On the way it replaces every number beyond the
 * double range (a literal such as 1e999 parses as Infinity) by null, which is what the writer
 * would store for it: the document in memory is then the one its next save writes, and reading
 * that save gives back an equal document. The walk keeps its own stack, since a value it exists
 * to refuse would overflow the call stack of a recursive one.
 */
function settleParsedValue(value: object, limit: number): boolean {
  const pending: object[] = [value];
  const levels: number[] = [1];
  while (pending.length > 0) {
    const current = pending.pop()!;
    const level = levels.pop()! + 1;
    if (Array.isArray(current)) {
      for (let i = 0; i < current.length; i++) {
        const member: unknown = current[i];
        if (typeof member === "object" && member !== null) {
          if (level > limit) return true;
          pending.push(member);
          levels.push(level);
        } else if (member === Infinity || member === -Infinity) {
          current[i] = null;
        }
      }
    } else {
      // for-in meets own members only here: parsed records inherit nothing enumerable, and an own
      // "__proto__" member shadows the inherited accessor.
      const record = current as Record<string, unknown>;
      for (const key in record) {
        const member = record[key];
        if (typeof member === "object" && member !== null) {
          if (level > limit) return true;
          pending.push(member);
          levels.push(level);
        } else if (member === Infinity || member === -Infinity) {
          record[key] = null;
        }
      }
    }
  }
  return false;
}

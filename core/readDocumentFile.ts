// Turning the text of a chosen or dropped file into a document, as the open and import flows do.
import { stripExtension } from "./fileNames";
import type { MapDocument } from "./model";
import { InvalidFileError, readNativeDocument } from "./nativeFormat";
import { readMarkdownDocument } from "./textFormats";

/** Reads one kind of file into a document; throws when the text is not such a file. */
export type DocumentReader = (text: string) => MapDocument;

/**
 * The reader of each kind of file, by lower-case extension. Every flow that reads a file goes
 * through this table, so a new format is one more row. An OPML file goes to the native reader
 * (and fails there) until a reader of its own takes that row.
 */
export const documentReaders: Readonly<Record<string, DocumentReader>> = {
  ".nloom": readNativeDocument,
  ".json": readNativeDocument,
  ".md": readMarkdownDocument,
  ".opml": readNativeDocument,
};

/** The extensions the open command takes; import takes every extension of the table. */
export const OPEN_EXTENSIONS: readonly string[] = [".nloom", ".json", ".md"];

/** The file name's lower-case extension (".nloom"), or "" when it has none. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 || (dot === 0 && name.length > 1) ? name.slice(dot).toLowerCase() : "";
}

/** The reader for a file name among the allowed extensions, or null for a file of another kind. */
export function readerFor(name: string, allowed: readonly string[] = Object.keys(documentReaders)): DocumentReader | null {
  const extension = fileExtension(name);
  return allowed.includes(extension) && Object.hasOwn(documentReaders, extension) ? documentReaders[extension] : null;
}

/**
 * The document in a file's text, or null for an empty file (which the flows ignore). Names
 * ending in ".md" in any letter case go to the Markdown reader, other known kinds to their row of
 * the table, and any other name to the native reader; a blank `fileName` becomes the file's name
 * without its last extension. Throws what the reader throws, except that an `InvalidFileError`
 * comes back naming the file, so that a log line can say which file was refused and why. The
 * result is not normalised yet: `normalizeLoadedDocument` follows when it is loaded.
 */
export function readDocumentFile(fileName: string, text: string): MapDocument | null {
  if (text === "") return null;
  const read = readerFor(fileName) ?? readNativeDocument;
  let doc: MapDocument;
  try {
    doc = read(text);
  } catch (error) {
    throw error instanceof InvalidFileError ? error.inFile(fileName) : error;
  }
  if (typeof doc.fileName !== "string" || doc.fileName.trim() === "") doc.fileName = stripExtension(fileName);
  return doc;
}

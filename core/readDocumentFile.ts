// Turning the text of a chosen file into a document, as the open and import flows do.
import { isMarkdownFileName, stripExtension } from "./fileNames";
import type { MapDocument } from "./model";
import { InvalidFileError, readNativeDocument } from "./nativeFormat";
import { readMarkdownDocument } from "./textFormats";

/**
 * The document in a file's text, or null for an empty file (which the flows ignore). Names
 * ending in ".md" in any letter case go to the Markdown reader, all others to the native reader;
 * a blank `fileName` becomes the file's name without its last extension. Throws what the reader
 * throws, except that an `InvalidFileError` comes back naming the file, so that a log line can
 * say which file was refused and why. The result is not normalised yet:
 * `normalizeLoadedDocument` follows when it is loaded.
 */
export function readDocumentFile(fileName: string, text: string): MapDocument | null {
  if (text === "") return null;
  let doc: MapDocument;
  try {
    doc = isMarkdownFileName(fileName) ? readMarkdownDocument(text) : readNativeDocument(text);
  } catch (error) {
    throw error instanceof InvalidFileError ? error.inFile(fileName) : error;
  }
  if (typeof doc.fileName !== "string" || doc.fileName.trim() === "") doc.fileName = stripExtension(fileName);
  return doc;
}

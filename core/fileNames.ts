// File names and types of the native file and the exports.
import type { MapDocument } from "./model";

/** Extension of the native file. */
export const NATIVE_EXTENSION = ".nloom";
/** Filter name of the native file in save dialogs and pickers. */
export const NATIVE_FILE_TYPE_NAME = "Nodeloom File";
/** What the open chooser accepts. */
export const OPEN_ACCEPT = ".nloom,.json";
/** What the import chooser accepts. */
export const IMPORT_ACCEPT = ".nloom,.json,.md,.opml,application/json,text/markdown,text/plain,text/xml";

/**
 * The name without its last extension (a final "." and the non-dot characters after it), trimmed:
 * "map.nloom" gives "map", "a.b.c" gives "a.b", ".nloom" gives "", "name." stays "name.".
 */
export function stripExtension(name: string): string {
  return name.replace(/\.[^.]+$/, "").trim();
}

/** True for a file name that the Markdown reader takes: one ending in ".md" in any letter case. */
export function isMarkdownFileName(name: string): boolean {
  return name.toLowerCase().endsWith(".md");
}

/**
 * The base of suggested and fallback save names: the map's name trimmed, "mindmap" when empty,
 * with \ / : * ? " < > | each replaced by "_" (" My: map? " gives "My_ map_").
 */
export function sanitizedBaseName(doc: MapDocument): string {
  const name = typeof doc.fileName === "string" ? doc.fileName.trim() : "";
  return (name || "mindmap").replace(/[\\/:*?"<>|]/g, "_");
}

/** An export's file name: the map's name as it is, or "mindmap" when empty, then `extension`. */
export function exportFileName(doc: MapDocument, extension: string): string {
  const name = typeof doc.fileName === "string" ? doc.fileName : "";
  return (name === "" ? "mindmap" : name) + extension;
}

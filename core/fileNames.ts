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

/** The longest file name, in UTF-8 bytes, that Linux file systems take. */
export const MAX_FILE_NAME_BYTES = 255;
/** A final ".xyz" of at most this many bytes (dot included) counts as an extension worth keeping. */
const MAX_KEPT_EXTENSION_BYTES = 64;

/** The UTF-8 length of a text whose lone surrogates were already replaced. */
function utf8Length(text: string): number {
  let bytes = 0;
  for (const char of text) {
    const codePoint = char.codePointAt(0)!;
    bytes += codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  }
  return bytes;
}

/** Control characters: C0, DEL and C1. */
function isControl(codePoint: number): boolean {
  return codePoint < 0x20 || (codePoint >= 0x7f && codePoint <= 0x9f);
}

/** The longest start of `text` that fits in `bytes` UTF-8 bytes, never splitting a character. */
function cutToBytes(text: string, bytes: number): string {
  let out = "";
  let used = 0;
  for (const char of text) {
    const size = utf8Length(char);
    if (used + size > bytes) break;
    out += char;
    used += size;
  }
  return out;
}

/**
 * A name that a download can safely carry: "/" and "\" become "_", control characters are dropped,
 * a lone surrogate becomes U+FFFD, and a name over 255 UTF-8 bytes is cut on a character boundary
 * before its extension, which is kept. A name left empty (or "." or "..") becomes `fallback`.
 * The web view's process dies on a name with "/" and silently drops one over 255 bytes, so every
 * download name passes through here first; the host applies the same rules again.
 */
export function safeDownloadName(name: string, fallback: string): string {
  let clean = "";
  for (const char of name) {
    const codePoint = char.codePointAt(0)!;
    if (isControl(codePoint)) continue;
    if (char === "/" || char === "\\") clean += "_";
    else if (codePoint >= 0xd800 && codePoint <= 0xdfff) clean += "\uFFFD";
    else clean += char;
  }
  if (clean === "" || clean === "." || clean === "..") return fallback;
  if (utf8Length(clean) <= MAX_FILE_NAME_BYTES) return clean;
  const dot = clean.lastIndexOf(".");
  const extension = dot > 0 ? clean.slice(dot) : "";
  const kept = utf8Length(extension) <= MAX_KEPT_EXTENSION_BYTES ? extension : "";
  const stem = clean.slice(0, clean.length - kept.length);
  return cutToBytes(stem, MAX_FILE_NAME_BYTES - utf8Length(kept)) + kept;
}

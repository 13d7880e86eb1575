// Importing maps made by other programs: OPML outlines, FreeMind and Freeplane maps, XMind files.
// The import flow hands a chosen file here; each map read becomes a new unsaved tab named after
// the file (an XMind file may hold several sheets, one map each).
//
//   const docs = await importMapFile(file, { parseXml, layout: 0, edgeStyle: 0, rootColor });
import { strFromU8 } from "fflate";
import { stripExtension } from "../core/fileNames";
import { buildMapDocument, type BuildOptions, type ImportedMap } from "../core/importers/importedMap";
import { ImportError, MAX_IMPORT_BYTES, shortMessage } from "../core/importers/importError";
import { readFreeMind } from "../core/importers/freeMind";
import { readOpml } from "../core/importers/opml";
import { readXmind } from "../core/importers/xmind";
import type { ParseXml } from "../core/importers/xmlTree";
import type { MapDocument } from "../core/model";
import type { ChosenFile } from "./platform";

export { ImportError };

/** The kinds of file this module reads. */
export type MapImportKind = "opml" | "freemind" | "xmind";

/** Extensions for the import chooser's accept list. */
export const MAP_IMPORT_ACCEPT = [".opml", ".mm", ".xmind"] as const;

export interface ImportDeps extends BuildOptions {
  /** The XML parser: the web view's DOMParser in the page, a library in Node. */
  parseXml: ParseXml;
}

/** The importer a file name asks for, by its extension in any letter case; null for others. */
export function mapImportKindOfName(name: string): MapImportKind | null {
  const lower = name.toLowerCase();
  if (lower.endsWith(".opml")) return "opml";
  if (lower.endsWith(".mm")) return "freemind";
  if (lower.endsWith(".xmind")) return "xmind";
  return null;
}

/**
 * The importer a file's first bytes ask for, for a file whose name says nothing: a zip is taken
 * for XMind, an XML text by its root element's name. Null when neither fits.
 */
export function mapImportKindOfContent(head: Uint8Array): MapImportKind | null {
  if (head[0] === 0x50 && head[1] === 0x4b && head[2] === 0x03 && head[3] === 0x04) return "xmind";
  let text = "";
  for (let i = 0; i < Math.min(head.length, 4096); i++) text += String.fromCharCode(head[i]);
  // The root element is the first tag that is not a declaration, comment or processing instruction.
  const root = /<([A-Za-z_][\w.-]*)[\s>/]/.exec(text.replace(/<\?[\s\S]*?\?>|<!--[\s\S]*?-->|<![^>]*>/g, ""));
  if (root?.[1].toLowerCase() === "opml") return "opml";
  if (root?.[1] === "map") return "freemind";
  return null;
}

/**
 * Reads a chosen file as maps: one document for OPML and FreeMind files, one per sheet for
 * XMind, each laid out in `deps.layout` and named after the file (an OPML title or a sheet's
 * title is kept where the file has one). Refuses with an `ImportError` naming the file when the
 * file is too large, of no kind we read, or unreadable; nothing is built unless every map is.
 */
export async function importMapFile(file: ChosenFile, deps: ImportDeps): Promise<MapDocument[]> {
  if (file.size > MAX_IMPORT_BYTES) throw new ImportError(file.name, "the file is larger than 64 MiB");
  const bytes = await readBytes(file);
  if (bytes.length > MAX_IMPORT_BYTES) throw new ImportError(file.name, "the file is larger than 64 MiB");
  const kind = mapImportKindOfName(file.name) ?? mapImportKindOfContent(bytes.subarray(0, 4096));
  if (kind === null) throw new ImportError(file.name, "the file is not an OPML, FreeMind, Freeplane or XMind map");
  const stem = stripExtension(file.name) || file.name;
  let maps: ImportedMap[];
  if (kind === "xmind") {
    maps = readXmind(bytes, file.name, deps.parseXml);
  } else {
    const text = decodeUtf8(bytes, file.name);
    maps = [kind === "opml" ? readOpml(text, file.name, deps.parseXml) : readFreeMind(text, file.name, deps.parseXml)];
  }
  return maps.map((map, index) => {
    // The first sheet is named after the file; further sheets add their own title.
    const named = kind !== "xmind" ? map : { ...map, title: index === 0 ? "" : `${stem} - ${map.title.trim() || `Sheet ${index + 1}`}` };
    return buildMapDocument(named, stem, deps);
  });
}

/** The file's bytes: read directly where the platform can, else from its data URL. */
async function readBytes(file: ChosenFile): Promise<Uint8Array> {
  let bytes: Uint8Array;
  try {
    bytes = file.bytes ? await file.bytes() : decodeBase64(dataUrlPayload(await file.dataUrl()));
  } catch (error) {
    throw new ImportError(file.name, `the file could not be read (${shortMessage(error)})`);
  }
  return bytes;
}

function dataUrlPayload(url: string): string {
  const comma = url.indexOf(",");
  return comma < 0 ? "" : url.slice(comma + 1);
}

const BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/** Decodes standard base64 (padding optional); other characters are skipped. */
function decodeBase64(text: string): Uint8Array {
  const values = new Int16Array(128).fill(-1);
  for (let i = 0; i < BASE64.length; i++) values[BASE64.charCodeAt(i)] = i;
  const out = new Uint8Array(Math.floor((text.length * 3) / 4));
  let length = 0;
  let buffer = 0;
  let bits = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? values[code] : -1;
    if (value < 0) continue;
    buffer = ((buffer << 6) | value) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out[length++] = (buffer >> bits) & 0xff;
    }
  }
  return out.subarray(0, length);
}

/** The file's text as UTF-8; bytes that are not UTF-8 become U+FFFD, as the web view reads text. */
function decodeUtf8(bytes: Uint8Array, fileName: string): string {
  try {
    return strFromU8(bytes);
  } catch (error) {
    throw new ImportError(fileName, `the file could not be read as text (${shortMessage(error)})`);
  }
}

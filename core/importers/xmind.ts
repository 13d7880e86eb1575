// XMind files (.xmind): a zip holding the map as `content.json` (XMind 2020 and later; each sheet
// a map, the first one first) or as `content.xml` (XMind 8 and before). Topics attached to their
// parent become children; detached ones become floating topics where the file placed them;
// notes become notes, links links, folded branches collapsed, the first marker with an obvious
// emoji the icon, and relationships cross-links. Labels are left out.
//
// The zip is read with fflate. Only the two content entries are ever decompressed, and only when
// their declared size, their share of the total and their compression ratio are within bounds;
// fflate writes an entry into a buffer of its declared size, so an entry that lies about its size
// comes out cut short and fails to parse instead of filling memory.
import { strFromU8, unzipSync } from "fflate";
import { htmlText } from "./htmlText";
import { xmindMarker } from "./icons";
import { ImportError, MAX_IMPORT_BYTES, shortMessage } from "./importError";
import { newImportedTopic, type FloatingTopic, type ImportedMap, type ImportedTopic } from "./importedMap";
import { checkDepth, parseXmlSafely } from "./xmlInput";
import { attribute, childElements, firstChild, textContent, type ParseXml, type XmlElement } from "./xmlTree";

/** The largest content entry read, uncompressed. */
export const MAX_ENTRY_BYTES = MAX_IMPORT_BYTES;
/** The most bytes all entries read may expand to together. */
export const MAX_TOTAL_BYTES = 96 * 1024 * 1024;
/** The highest compression ratio accepted for an entry larger than `RATIO_FREE_BYTES`. */
export const MAX_RATIO = 200;
const RATIO_FREE_BYTES = 1024 * 1024;
const CONTENT_ENTRIES = new Set(["content.json", "content.xml"]);

/** The maps of an XMind file, one per sheet, first sheet first; an `ImportError` when unreadable. */
export function readXmind(bytes: Uint8Array, fileName: string, parseXml: ParseXml): ImportedMap[] {
  if (bytes.length > MAX_IMPORT_BYTES) throw new ImportError(fileName, "the file is larger than 64 MiB");
  const entries = unzipContent(bytes, fileName);
  let maps: ImportedMap[];
  if (entries["content.json"] !== undefined) maps = readContentJson(decode(entries["content.json"], fileName), fileName);
  else if (entries["content.xml"] !== undefined) maps = readContentXml(decode(entries["content.xml"], fileName), fileName, parseXml);
  else throw new ImportError(fileName, "the file holds no XMind content");
  if (maps.length === 0) throw new ImportError(fileName, "the file holds no sheet");
  return maps;
}

function unzipContent(bytes: Uint8Array, fileName: string): Record<string, Uint8Array> {
  let total = 0;
  let refusal: string | null = null;
  let entries: Record<string, Uint8Array>;
  try {
    entries = unzipSync(bytes, {
      filter(entry) {
        if (refusal !== null || !CONTENT_ENTRIES.has(entry.name)) return false;
        total += entry.originalSize;
        if (entry.originalSize > MAX_ENTRY_BYTES) refusal = `${entry.name} expands to more than 64 MiB`;
        else if (total > MAX_TOTAL_BYTES) refusal = "its content expands to more than 96 MiB";
        else if (entry.originalSize > RATIO_FREE_BYTES && entry.originalSize > MAX_RATIO * Math.max(1, entry.size)) {
          refusal = `${entry.name} is compressed more than ${MAX_RATIO} to 1, as zip bombs are`;
        }
        return refusal === null;
      },
    });
  } catch (error) {
    throw new ImportError(fileName, `the file is not a readable zip archive (${shortMessage(error)})`);
  }
  if (refusal !== null) throw new ImportError(fileName, refusal);
  return entries;
}

function decode(data: Uint8Array, fileName: string): string {
  try {
    return strFromU8(data).replace(/^\uFEFF/, "");
  } catch (error) {
    throw new ImportError(fileName, `the content is not UTF-8 text (${shortMessage(error)})`);
  }
}

type Json = Record<string, unknown>;
const isRecord = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const text = (value: unknown): string => (typeof value === "string" ? value : "");

function readContentJson(content: string, fileName: string): ImportedMap[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(content);
  } catch (error) {
    throw new ImportError(fileName, `content.json is not valid JSON (${shortMessage(error)})`);
  }
  if (!Array.isArray(parsed)) throw new ImportError(fileName, "content.json holds no list of sheets");
  const maps: ImportedMap[] = [];
  for (const sheet of parsed) {
    if (!isRecord(sheet) || !isRecord(sheet.rootTopic)) continue;
    const floating: FloatingTopic[] = [];
    const root = walk(sheet.rootTopic, fileName, jsonTopic, (source) => {
      const children = isRecord(source.children) ? source.children : {};
      return {
        attached: list(children.attached).filter(isRecord),
        detached: list(children.detached).filter(isRecord).map((topic) => {
          const position = isRecord(topic.position) ? topic.position : {};
          return { topic, x: typeof position.x === "number" ? position.x : NaN, y: typeof position.y === "number" ? position.y : NaN };
        }),
      };
    }, floating);
    const links = list(sheet.relationships)
      .filter(isRecord)
      .map((r) => ({ from: text(r.end1Id), to: text(r.end2Id) }));
    maps.push({ title: text(sheet.title), root, floating, links });
  }
  return maps;
}

function jsonTopic(source: Json): ImportedTopic {
  const topic = newImportedTopic(text(source.title));
  topic.key = text(source.id);
  const notes = isRecord(source.notes) ? source.notes : {};
  const plain = isRecord(notes.plain) ? text(notes.plain.content) : "";
  if (plain !== "") topic.note = plain;
  if (typeof source.href === "string") topic.link = source.href;
  if (source.branch === "folded") topic.collapsed = true;
  for (const marker of list(source.markers)) {
    const emoji = isRecord(marker) ? xmindMarker(text(marker.markerId)) : "";
    if (emoji !== "") {
      topic.icon = emoji;
      break;
    }
  }
  return topic;
}

function readContentXml(content: string, fileName: string, parseXml: ParseXml): ImportedMap[] {
  const top = parseXmlSafely(content, fileName, parseXml);
  if (top.name !== "xmap-content") throw new ImportError(fileName, "content.xml is not XMind content");
  const maps: ImportedMap[] = [];
  for (const sheet of childElements(top, "sheet")) {
    const rootElement = firstChild(sheet, "topic");
    if (!rootElement) continue;
    const floating: FloatingTopic[] = [];
    const root = walk(rootElement, fileName, xmlTopic, (element) => {
      const attached: XmlElement[] = [];
      const detached: { topic: XmlElement; x: number; y: number }[] = [];
      const children = firstChild(element, "children");
      for (const group of children ? childElements(children, "topics") : []) {
        const type = attribute(group, "type");
        for (const topic of childElements(group, "topic")) {
          if (type === "detached") {
            const position = firstChild(topic, "position");
            detached.push({ topic, x: coordinate(position, "svg:x"), y: coordinate(position, "svg:y") });
          } else if (type === "attached") attached.push(topic);
        }
      }
      return { attached, detached };
    }, floating);
    const links: ImportedMap["links"] = [];
    const relationships = firstChild(sheet, "relationships");
    for (const r of relationships ? childElements(relationships, "relationship") : []) {
      links.push({ from: attribute(r, "end1") ?? "", to: attribute(r, "end2") ?? "" });
    }
    const title = firstChild(sheet, "title");
    maps.push({ title: title ? textContent(title) : "", root, floating, links });
  }
  return maps;
}

/** A coordinate attribute, NaN when the element or the attribute is missing. */
function coordinate(position: XmlElement | null, name: string): number {
  const value = position ? attribute(position, name) : undefined;
  return value === undefined || value.trim() === "" ? NaN : Number(value);
}

function xmlTopic(element: XmlElement): ImportedTopic {
  const title = firstChild(element, "title");
  const topic = newImportedTopic(title ? textContent(title) : "");
  topic.key = attribute(element, "id") ?? "";
  const notes = firstChild(element, "notes");
  const plain = notes ? firstChild(notes, "plain") : null;
  const html = notes ? firstChild(notes, "html") : null;
  const note = plain ? textContent(plain).trim() : html ? htmlText(html) : "";
  if (note !== "") topic.note = note;
  const href = attribute(element, "xlink:href");
  if (href !== undefined) topic.link = href;
  if (attribute(element, "branch") === "folded") topic.collapsed = true;
  const markers = firstChild(element, "marker-refs");
  for (const marker of markers ? childElements(markers, "marker-ref") : []) {
    const emoji = xmindMarker(attribute(marker, "marker-id") ?? "");
    if (emoji !== "") {
      topic.icon = emoji;
      break;
    }
  }
  return topic;
}

/**
 * Builds the topic tree below a sheet's root without recursion, collecting detached topics (with
 * their own branches) as floating topics. `read` makes one topic; `branches` finds its attached
 * and detached children.
 */
function walk<S>(
  top: S,
  fileName: string,
  read: (source: S) => ImportedTopic,
  branches: (source: S) => { attached: S[]; detached: { topic: S; x: number; y: number }[] },
  floating: FloatingTopic[],
): ImportedTopic {
  const root = read(top);
  const stack: [S, ImportedTopic, number][] = [[top, root, 1]];
  while (stack.length > 0) {
    const [source, topic, depth] = stack.pop()!;
    const { attached, detached } = branches(source);
    for (const child of attached) {
      checkDepth(depth + 1, fileName);
      const childTopic = read(child);
      topic.children.push(childTopic);
      stack.push([child, childTopic, depth + 1]);
    }
    for (const loose of detached) {
      checkDepth(depth + 1, fileName);
      const looseTopic = read(loose.topic);
      const index = floating.length;
      const placed = Number.isFinite(loose.x) && Number.isFinite(loose.y);
      floating.push({ topic: looseTopic, x: placed ? loose.x : 0, y: placed ? loose.y : 250 + 80 * index });
      stack.push([loose.topic, looseTopic, depth + 1]);
    }
  }
  return root;
}

// Reading an XML file for an importer: the checks every XML format shares before and after the
// injected parser runs.
import { ImportError, MAX_IMPORT_BYTES, MAX_IMPORT_DEPTH, shortMessage } from "./importError";
import type { ParseXml, XmlElement } from "./xmlTree";

/**
 * A bound on element nesting whatever the format: XMind's XML spends three elements on each level
 * of topics, so a map at the topic limit nests about three times as deep. The readers check the
 * topic depth itself as they descend.
 */
const MAX_ELEMENT_DEPTH = 4 * MAX_IMPORT_DEPTH + 16;

/**
 * The root element of an XML text, or an `ImportError` naming the file. Entity declarations are
 * refused before any parser sees them: the formats we read never declare entities, and a parser
 * that expands them can be made to build gigabytes from a few lines or to read files outside the
 * one chosen. Element nesting deeper than `MAX_IMPORT_DEPTH` is refused as well.
 */
export function parseXmlSafely(text: string, fileName: string, parseXml: ParseXml): XmlElement {
  if (text.length > MAX_IMPORT_BYTES) throw new ImportError(fileName, "the file is longer than 64 MiB");
  if (/<!ENTITY/i.test(text)) throw new ImportError(fileName, "the file declares XML entities, which are never read");
  let root: XmlElement;
  try {
    root = parseXml(text.replace(/^\uFEFF/, ""));
  } catch (error) {
    throw new ImportError(fileName, `the file is not well-formed XML (${shortMessage(error)})`);
  }
  if (elementDepth(root) > MAX_ELEMENT_DEPTH) {
    throw new ImportError(fileName, `elements are nested more than ${MAX_ELEMENT_DEPTH} levels deep`);
  }
  return root;
}

/** How many levels of elements there are, the root counting as 1; walked without recursion. */
function elementDepth(root: XmlElement): number {
  let deepest = 0;
  const stack: [XmlElement, number][] = [[root, 1]];
  while (stack.length > 0) {
    const [element, depth] = stack.pop()!;
    if (depth > deepest) deepest = depth;
    for (const child of element.children) if (typeof child !== "string") stack.push([child, depth + 1]);
  }
  return deepest;
}

/** Throws when a topic sits deeper than the limit; readers call it as they descend. */
export function checkDepth(depth: number, fileName: string): void {
  if (depth > MAX_IMPORT_DEPTH) throw new ImportError(fileName, `topics are nested more than ${MAX_IMPORT_DEPTH} levels deep`);
}

// OPML 2.0 outlines: nested `outline` elements whose `text` is the title; `_note` carries a note
// and `_link` (our own export), `url` or `htmlUrl` a link. The head's `title` names the map.
import { ImportError } from "./importError";
import { newImportedTopic, type ImportedMap, type ImportedTopic } from "./importedMap";
import { checkDepth, parseXmlSafely } from "./xmlInput";
import { attribute, childElements, firstChild, textContent, type ParseXml, type XmlElement } from "./xmlTree";

/**
 * The map of an OPML text. A body holding exactly one outline makes that outline the root; a body
 * with several gets a root named after the map with the outlines as its children. Throws an
 * `ImportError` for anything that is not an OPML document.
 */
export function readOpml(text: string, fileName: string, parseXml: ParseXml): ImportedMap {
  const opml = parseXmlSafely(text, fileName, parseXml);
  if (opml.name.toLowerCase() !== "opml") throw new ImportError(fileName, "the file is not an OPML outline");
  const head = firstChild(opml, "head");
  const titleElement = head ? firstChild(head, "title") : null;
  const title = titleElement ? textContent(titleElement).trim() : "";
  const body = firstChild(opml, "body");
  if (!body) throw new ImportError(fileName, "the OPML file has no body");

  const outlines = childElements(body, "outline");
  let root: ImportedTopic;
  if (outlines.length === 1) {
    root = readOutlines(outlines[0], fileName);
  } else {
    root = newImportedTopic(title);
    for (const outline of outlines) root.children.push(readOutlines(outline, fileName));
  }
  return { title, root, floating: [], links: [] };
}

/** The topic of an outline element with all the outlines below it, walked without recursion. */
function readOutlines(top: XmlElement, fileName: string): ImportedTopic {
  const root = topicOf(top);
  const stack: [XmlElement, ImportedTopic, number][] = [[top, root, 1]];
  while (stack.length > 0) {
    const [element, topic, depth] = stack.pop()!;
    for (const child of childElements(element, "outline")) {
      checkDepth(depth + 1, fileName);
      const childTopic = topicOf(child);
      topic.children.push(childTopic);
      stack.push([child, childTopic, depth + 1]);
    }
  }
  return root;
}

function topicOf(outline: XmlElement): ImportedTopic {
  const topic = newImportedTopic(attribute(outline, "text") ?? attribute(outline, "title") ?? "");
  const note = attribute(outline, "_note");
  if (note !== undefined) topic.note = note;
  const link = attribute(outline, "_link") ?? attribute(outline, "url") ?? attribute(outline, "htmlUrl");
  if (link !== undefined) topic.link = link;
  return topic;
}

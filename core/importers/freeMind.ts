// FreeMind and Freeplane maps (.mm): `node` elements nested under `map`. A node's title is its
// TEXT attribute or its rich content of type NODE; FOLDED collapses it; COLOR is the text colour
// and BACKGROUND_COLOR, for want of a fill colour in our topics, the border colour; LINK is the
// link; the first icon with an obvious emoji becomes the icon; a NOTE (or the old note hook) the
// note, DETAILS the subtitle; `arrowlink` elements become cross-links to their DESTINATION.
//
// POSITION="left" or "right" places a first-level topic on one side of the root. Our layouts
// keep every branch on one side, so the sides are kept in the order people read them: the
// right-hand branches first, then the left-hand ones, each side in its own order.
import { htmlText } from "./htmlText";
import { freeMindIcon, parseHexColor } from "./icons";
import { ImportError } from "./importError";
import { newImportedTopic, type ImportedMap, type ImportedTopic } from "./importedMap";
import { checkDepth, parseXmlSafely } from "./xmlInput";
import { attribute, childElements, firstChild, textContent, type ParseXml, type XmlElement } from "./xmlTree";

/** The map of a FreeMind or Freeplane text; an `ImportError` for anything else. */
export function readFreeMind(text: string, fileName: string, parseXml: ParseXml): ImportedMap {
  const map = parseXmlSafely(text, fileName, parseXml);
  if (map.name.toLowerCase() !== "map") throw new ImportError(fileName, "the file is not a FreeMind or Freeplane map");
  const top = firstChild(map, "node");
  if (!top) throw new ImportError(fileName, "the map has no root topic");

  const links: ImportedMap["links"] = [];
  let anonymous = 0;
  const read = (node: XmlElement): ImportedTopic => {
    const topic = topicOf(node);
    topic.key = attribute(node, "ID") ?? `\u0000${anonymous++}`;
    for (const arrow of childElements(node, "arrowlink")) {
      const destination = attribute(arrow, "DESTINATION");
      if (destination) links.push({ from: topic.key, to: destination });
    }
    return topic;
  };

  const root = read(top);
  const sides = new Map<ImportedTopic, string>();
  const stack: [XmlElement, ImportedTopic, number][] = [[top, root, 1]];
  while (stack.length > 0) {
    const [element, topic, depth] = stack.pop()!;
    for (const child of childElements(element, "node")) {
      checkDepth(depth + 1, fileName);
      const childTopic = read(child);
      if (depth === 1) sides.set(childTopic, (attribute(child, "POSITION") ?? "").toLowerCase());
      topic.children.push(childTopic);
      stack.push([child, childTopic, depth + 1]);
    }
  }
  root.children = [
    ...root.children.filter((child) => sides.get(child) !== "left"),
    ...root.children.filter((child) => sides.get(child) === "left"),
  ];
  return { title: "", root, floating: [], links };
}

function topicOf(node: XmlElement): ImportedTopic {
  const topic = newImportedTopic(attribute(node, "TEXT") ?? attribute(node, "LOCALIZED_TEXT") ?? "");
  for (const rich of childElements(node, "richcontent")) {
    const type = (attribute(rich, "TYPE") ?? "").toUpperCase();
    const content = richText(rich);
    if (type === "NODE") topic.text = content;
    else if (type === "NOTE") topic.note = content;
    else if (type === "DETAILS") topic.subtitle = content;
  }
  // FreeMind before 0.8 kept notes in a hook element.
  for (const hook of childElements(node, "hook")) {
    const textElement = firstChild(hook, "text");
    if (topic.note === undefined && textElement && /NodeNote/i.test(attribute(hook, "NAME") ?? "")) {
      topic.note = textContent(textElement);
    }
  }
  if ((attribute(node, "FOLDED") ?? "").toLowerCase() === "true") topic.collapsed = true;
  const textColor = parseHexColor(attribute(node, "COLOR"));
  if (textColor !== undefined) topic.textColor = textColor;
  const fill = parseHexColor(attribute(node, "BACKGROUND_COLOR"));
  if (fill !== undefined) topic.color = fill;
  const link = attribute(node, "LINK");
  if (link !== undefined) topic.link = link;
  for (const icon of childElements(node, "icon")) {
    const emoji = freeMindIcon(attribute(icon, "BUILTIN") ?? "");
    if (emoji !== "") {
      topic.icon = emoji;
      break;
    }
  }
  return topic;
}

/** Rich content as plain text: its HTML reduced, or the text of Freeplane's plain `text` child. */
function richText(rich: XmlElement): string {
  const html = firstChild(rich, "html");
  if (html) return htmlText(html);
  const plain = firstChild(rich, "text");
  return (plain ? textContent(plain) : textContent(rich)).trim();
}

// The text exports (Markdown with the whole document in its front matter, outline text, OPML)
// and the Markdown reader. The exports walk the root's tree depth-first in `childIds` order,
// skipping ids that name no topic; floating topics and cross-links appear only in the front
// matter. Every walk keeps a visited set, so a broken tree is written once per topic.
import { childIdsOf, getNode, getRoot } from "./access";
import type { MapDocument, MapNode } from "./model";
import { acceptParsedDocument, InvalidFileError, writeCompactDocument } from "./nativeFormat";

const FRONT_MATTER_MARKER = "---";
const FRONT_MATTER_KEY = "nodeloom:";

/**
 * The bullet list of a branch: 2 × depth blanks, "- " and the topic's text as stored (further
 * lines of a multi-line text follow unindented), then its children one level deeper.
 */
export function markdownListLines(doc: MapDocument, topic: MapNode, depth: number): string[] {
  const lines: string[] = [];
  const seen = new Set<MapNode>();
  const stack: Array<[MapNode, number]> = [[topic, depth]];
  while (stack.length > 0) {
    const [node, d] = stack.pop()!;
    if (seen.has(node)) continue;
    seen.add(node);
    lines.push("  ".repeat(d) + "- " + textOf(node));
    pushChildren(doc, node, d + 1, stack);
  }
  return lines;
}

/**
 * The JSON line of the front matter: the compact document with every run of three or more
 * hyphens written as \u002d escapes, since the reader ends the front matter at the first "---"
 * after its start. Runs can only occur inside strings, where the escape reads back as "-".
 */
export function frontMatterJson(doc: MapDocument): string {
  return writeCompactDocument(doc).replace(/-{3,}/g, (run) => "\\u002d".repeat(run.length));
}

/** The Markdown export: front matter holding the whole document, a heading, the bullet list. */
export function markdownText(doc: MapDocument): string {
  const root = getRoot(doc);
  // Joined by concatenation: a list join would copy the whole front matter, pictures included,
  // once more.
  return (
    FRONT_MATTER_MARKER +
    "\n" +
    FRONT_MATTER_KEY +
    " " +
    frontMatterJson(doc) +
    "\n" +
    FRONT_MATTER_MARKER +
    "\n\n# " +
    (nameOf(doc) || "Untitled Mind Map") +
    "\n" +
    (root ? "\n" + listLines(doc, root).join("\n") : "")
  );
}

/** The outline text export: the root's bullet list; "" without a root. */
export function outlineText(doc: MapDocument): string {
  const root = getRoot(doc);
  return root ? listLines(doc, root).join("\n") : "";
}

/** The OPML 2.0 export; throws Error("Invalid mind map") when the root topic is missing. */
export function opmlText(doc: MapDocument): string {
  const root = getRoot(doc);
  if (!root) throw new Error("Invalid mind map");
  const lines = [
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<opml version="2.0">',
    "  <head>",
    "    <title>" + escapeXml(nameOf(doc) || "Mind Map") + "</title>",
    "  </head>",
    "  <body>",
  ];
  const seen = new Set<MapNode>();
  // A string on the stack is a closing line waiting for its element's children.
  const stack: Array<[MapNode, number] | string> = [[root, 2]];
  while (stack.length > 0) {
    const entry = stack.pop()!;
    if (typeof entry === "string") {
      lines.push(entry);
      continue;
    }
    const [node, depth] = entry;
    if (seen.has(node)) continue;
    seen.add(node);
    const indent = "  ".repeat(depth);
    let attributes = 'text="' + escapeXml(textOf(node)) + '"';
    if (typeof node.link === "string" && node.link !== "") attributes += ' _link="' + escapeXml(node.link) + '"';
    if (childIdsOf(node).length === 0) {
      lines.push(indent + "<outline " + attributes + " />");
      continue;
    }
    lines.push(indent + "<outline " + attributes + ">");
    stack.push(indent + "</outline>");
    pushChildren(doc, node, depth + 1, stack);
  }
  lines.push("  </body>", "</opml>");
  return lines.join("\n") + "\n";
}

/**
 * Reads a Markdown file exported by this program: the document is the JSON after "nodeloom:" on
 * a line between the first "---" and the next one. Throws an `InvalidFileError` (message
 * "Invalid file") without such a line or when the document is refused as `readNativeDocument`
 * refuses it, and the JSON parser's error for a syntax error. The list is ignored.
 */
export function readMarkdownDocument(text: string): MapDocument {
  const start = text.indexOf(FRONT_MATTER_MARKER);
  const end = start < 0 ? -1 : text.indexOf(FRONT_MATTER_MARKER, start + FRONT_MATTER_MARKER.length);
  if (end < 0) throw new InvalidFileError("no front matter between two --- lines");
  const stretch = text.slice(start, end + FRONT_MATTER_MARKER.length);
  const line = stretch.split("\n").find((piece) => piece.trim().startsWith(FRONT_MATTER_KEY));
  if (line === undefined) throw new InvalidFileError("no nodeloom: line in the front matter");
  return acceptParsedDocument(JSON.parse(line.replace(FRONT_MATTER_KEY, "").trim()));
}

function listLines(doc: MapDocument, root: MapNode): string[] {
  return markdownListLines(doc, root, 0);
}

// Children go on the stack last first, so that they come off it in sibling order.
function pushChildren<T>(doc: MapDocument, node: MapNode, depth: number, stack: Array<[MapNode, number] | T>): void {
  const children = childIdsOf(node);
  for (let i = children.length - 1; i >= 0; i--) {
    const child = getNode(doc, children[i]);
    if (child) stack.push([child, depth]);
  }
}

function textOf(node: MapNode): string {
  return typeof node.text === "string" ? node.text : "";
}

function nameOf(doc: MapDocument): string {
  return typeof doc.fileName === "string" ? doc.fileName : "";
}

const XML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;" };

/** Escapes &, <, >, " and ' for an XML attribute or text; nothing else changes. */
export function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => XML_ESCAPES[c]);
}

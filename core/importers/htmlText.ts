// Rich content (XHTML inside FreeMind and Freeplane files, XMind's HTML notes) reduced to plain
// text: blanks collapse as a browser collapses them, block elements and <br> start new lines.
import type { XmlElement } from "./xmlTree";

const BLOCKS = new Set([
  "p", "div", "li", "ul", "ol", "tr", "table", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "dt", "dd", "section",
]);

/** The plain text of an HTML fragment: one line per block or line break, lines trimmed, none blank. */
export function htmlText(element: XmlElement): string {
  let out = "";
  let inPre = 0;
  const stack: (XmlElement | string | { exit: XmlElement })[] = [element];
  while (stack.length > 0) {
    const item = stack.pop()!;
    if (typeof item === "string") {
      out += inPre > 0 ? item : item.replace(/\s+/g, " ");
      continue;
    }
    if ("exit" in item) {
      const name = item.exit.name.toLowerCase();
      if (name === "pre") inPre--;
      if (BLOCKS.has(name)) out += "\n";
      continue;
    }
    const name = item.name.toLowerCase();
    if (name === "head" || name === "style" || name === "script") continue;
    if (name === "br") {
      out += "\n";
      continue;
    }
    if (BLOCKS.has(name)) out += "\n";
    if (name === "pre") inPre++;
    stack.push({ exit: item });
    for (let i = item.children.length - 1; i >= 0; i--) stack.push(item.children[i]);
  }
  // Paragraphs become lines of their own without blank lines between them: topic titles and notes
  // are drawn line by line, and a blank line would only make the box taller.
  return out
    .split("\n")
    .map((line) => line.replace(/[ \t]+/g, " ").trim())
    .filter((line) => line !== "")
    .join("\n");
}

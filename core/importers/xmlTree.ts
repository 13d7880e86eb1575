// The small element tree the importers read. The core has no DOM, so the XML parser is handed in:
// the page builds one on the web view's DOMParser (ui/platform/domXml.ts), Node tests and the
// benchmarks one on a library (core/importers/nodeXml.ts). Both give the same tree, so the
// importers behave alike wherever they run.

/** An element: its name without a namespace prefix, its attributes and its content in order. */
export interface XmlElement {
  readonly name: string;
  /** Attributes by the name written in the file ("TEXT", "xlink:href"). */
  readonly attributes: Readonly<Record<string, string>>;
  /** Child elements and runs of character data (CDATA included), in document order. */
  readonly children: readonly (XmlElement | string)[];
}

/**
 * Parses a whole XML text into its root element. Throws (any error) when the text is not
 * well-formed. External entities must never be fetched; entity declarations never reach a parser,
 * since `parseXmlSafely` refuses them first.
 */
export type ParseXml = (text: string) => XmlElement;

/** The child elements of an element, optionally only those with a name (compared without case). */
export function childElements(element: XmlElement, name?: string): XmlElement[] {
  const wanted = name?.toLowerCase();
  const out: XmlElement[] = [];
  for (const child of element.children) {
    if (typeof child !== "string" && (wanted === undefined || child.name.toLowerCase() === wanted)) out.push(child);
  }
  return out;
}

/** The first child element of that name, or null. */
export function firstChild(element: XmlElement, name: string): XmlElement | null {
  return childElements(element, name)[0] ?? null;
}

/** All character data below an element, in order, walked without recursion. */
export function textContent(element: XmlElement): string {
  let out = "";
  const stack: (XmlElement | string)[] = [element];
  while (stack.length > 0) {
    const item = stack.pop()!;
    if (typeof item === "string") out += item;
    else for (let i = item.children.length - 1; i >= 0; i--) stack.push(item.children[i]);
  }
  return out;
}

/** An attribute looked up without regard to letter case ("TEXT" and "text"), or undefined. */
export function attribute(element: XmlElement, name: string): string | undefined {
  if (Object.hasOwn(element.attributes, name)) return element.attributes[name];
  const lower = name.toLowerCase();
  for (const key of Object.keys(element.attributes)) if (key.toLowerCase() === lower) return element.attributes[key];
  return undefined;
}

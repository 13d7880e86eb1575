// Copying a DOM element, from the web view's DOMParser or from a library, into the importers'
// element tree. Only the shape of a DOM node is named here, so the core still needs no DOM.
import type { XmlElement } from "./xmlTree";

/** What the copy reads of a DOM node. */
export interface DomNode {
  nodeType: number;
  nodeName: string;
  localName?: string | null;
  nodeValue?: string | null;
  childNodes: ArrayLike<DomNode>;
  attributes?: ArrayLike<{ name: string; value: string }>;
}

/** Copies a DOM element into the importers' element tree without recursion. */
export function toElementTree(top: DomNode): XmlElement {
  const make = (node: DomNode) => {
    const attributes: Record<string, string> = Object.create(null);
    const list = node.attributes ?? [];
    for (let i = 0; i < list.length; i++) attributes[list[i].name] = list[i].value;
    return { name: node.localName || node.nodeName.replace(/^.*:/, ""), attributes, children: [] as (XmlElement | string)[] };
  };
  const root = make(top);
  const stack: [DomNode, typeof root][] = [[top, root]];
  while (stack.length > 0) {
    const [node, element] = stack.pop()!;
    for (let i = 0; i < node.childNodes.length; i++) {
      const child = node.childNodes[i];
      if (child.nodeType === 1) {
        const childElement = make(child);
        element.children.push(childElement);
        stack.push([child, childElement]);
      } else if (child.nodeType === 3 || child.nodeType === 4) {
        element.children.push(child.nodeValue ?? "");
      }
    }
  }
  return root;
}

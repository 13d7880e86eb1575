// The XML parser for Node (unit tests, fuzzing, benchmarks), built on @xmldom/xmldom, a
// development dependency: the page uses the web view's own DOMParser (ui/platform/domXml.ts).
// xmldom never reads a DTD, so entities other than the five predefined ones are errors.
import { DOMParser } from "@xmldom/xmldom";
import { toElementTree, type DomNode } from "./domTree";
import type { ParseXml } from "./xmlTree";

/** Parses with xmldom; its errors and fatal errors throw, its warnings pass. */
export const parseXmlInNode: ParseXml = (text) => {
  const parser = new DOMParser({
    onError(level, message) {
      if (level !== "warning") throw new Error(message);
    },
  });
  const doc = parser.parseFromString(text, "text/xml") as unknown as { documentElement: DomNode | null };
  if (!doc.documentElement) throw new Error("missing root element");
  return toElementTree(doc.documentElement);
};

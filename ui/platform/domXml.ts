// The importers' XML parser in the page: the web view's own DOMParser. A document it cannot
// parse comes back holding a <parsererror> element rather than throwing, so that is turned into
// an error here. The importers refuse entity declarations before this runs.
import { toElementTree, type DomNode } from "../../core/importers/domTree";
import type { ParseXml } from "../../core/importers/xmlTree";

const XHTML = "http://www.w3.org/1999/xhtml";

export const parseXmlInPage: ParseXml = (text) => {
  const doc = new DOMParser().parseFromString(text, "application/xml");
  const error = doc.getElementsByTagNameNS(XHTML, "parsererror")[0] ?? doc.getElementsByTagName("parsererror")[0];
  if (error) throw new Error((error.textContent ?? "not well-formed").replace(/\s+/g, " ").trim());
  if (!doc.documentElement) throw new Error("missing root element");
  return toElementTree(doc.documentElement as unknown as DomNode);
};

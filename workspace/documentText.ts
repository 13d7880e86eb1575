// Compact JSON texts of documents for the session record and the backups, built from texts kept
// per topic record. Documents are values and an edit replaces only the records it changes, so
// after one edit of a 10,000-topic map only that topic is written again: the rest of the text is
// joined from the kept pieces. The result is exactly what `JSON.stringify(doc)` gives.
//
//   const texts = createDocumentTexts();
//   texts.compact(doc)          // the text of `doc`, cached by the document's identity too
import type { MapDocument } from "../core/model";

export interface DocumentTexts {
  compact(doc: MapDocument): string;
}

export function createDocumentTexts(): DocumentTexts {
  const byNode = new WeakMap<object, string>();
  const byDocument = new WeakMap<object, string>();

  function nodesText(nodes: unknown): string | undefined {
    if (typeof nodes !== "object" || nodes === null || Array.isArray(nodes) || "toJSON" in nodes) return JSON.stringify(nodes);
    const parts: string[] = [];
    for (const [id, node] of Object.entries(nodes)) {
      let text: string | undefined;
      if (typeof node === "object" && node !== null) {
        text = byNode.get(node);
        if (text === undefined) {
          text = JSON.stringify(node);
          if (text !== undefined) byNode.set(node, text);
        }
      } else {
        text = JSON.stringify(node);
      }
      if (text !== undefined) parts.push(`${JSON.stringify(id)}:${text}`);
    }
    return `{${parts.join(",")}}`;
  }

  return {
    compact(doc) {
      const kept = byDocument.get(doc);
      if (kept !== undefined) return kept;
      const parts: string[] = [];
      for (const [key, value] of Object.entries(doc)) {
        const text = key === "nodes" ? nodesText(value) : JSON.stringify(value);
        if (text !== undefined) parts.push(`${JSON.stringify(key)}:${text}`);
      }
      const text = `{${parts.join(",")}}`;
      byDocument.set(doc, text);
      return text;
    },
  };
}

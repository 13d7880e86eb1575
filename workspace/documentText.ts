// Compact JSON texts of documents for the session record and the backups, kept by document.
// Documents are values, so a parked tab's text is written once and reused by every later session
// write. A new text can also be written in slices between frames (`prepare`): writing a
// 10,000-topic map at once takes longer than a frame, in slices no slice does. The result is
// exactly what `JSON.stringify(doc)` gives.
//
//   const texts = createDocumentTexts();
//   await texts.prepare([doc], () => nextTask());   // written in slices, now kept
//   texts.compact(doc)                              // the kept text, or written at once
import type { MapDocument } from "../core/model";

/** How long one slice may run before it hands the thread back. */
export const SLICE_MS = 6;

export interface DocumentTexts {
  compact(doc: MapDocument): string;
  /**
   * Writes the texts of the documents not yet kept, handing the thread back (`pause`) whenever a
   * slice has run SLICE_MS. Null when every text was kept already or has been written within the
   * first slice, so callers can go on at once.
   */
  prepare(docs: readonly MapDocument[], pause: () => Promise<void>): Promise<void> | null;
}

/** `now` is the clock that measures slices, in milliseconds. */
export function createDocumentTexts(now: () => number): DocumentTexts {
  const kept = new WeakMap<object, string>();
  let started = 0;

  // Yields where a slice ends; the caller pauses there.
  function* sliced(doc: MapDocument): Generator<void, void, void> {
    const parts: string[] = [];
    for (const [key, value] of Object.entries(doc)) {
      if (key !== "nodes" || typeof value !== "object" || value === null || Array.isArray(value) || "toJSON" in value) {
        const text = JSON.stringify(value);
        if (text !== undefined) parts.push(`${JSON.stringify(key)}:${text}`);
        continue;
      }
      const chunks: string[] = [];
      let chunk: string[] = [];
      let count = 0;
      for (const [id, node] of Object.entries(value as Record<string, unknown>)) {
        const text = JSON.stringify(node);
        if (text !== undefined) chunk.push(`${JSON.stringify(id)}:${text}`);
        if (++count % 250 === 0 && now() - started > SLICE_MS) {
          chunks.push(chunk.join(","));
          chunk = [];
          yield;
        }
      }
      chunks.push(chunk.join(","));
      parts.push(`"nodes":{${chunks.filter((c) => c !== "").join(",")}}`);
    }
    if (!kept.has(doc)) kept.set(doc, `{${parts.join(",")}}`);
  }

  return {
    compact(doc) {
      let text = kept.get(doc);
      if (text === undefined) {
        text = JSON.stringify(doc);
        kept.set(doc, text);
      }
      return text;
    },
    prepare(docs, pause) {
      const missing = docs.filter((doc) => !kept.has(doc));
      if (missing.length === 0) return null;
      const work = (function* () {
        for (const doc of missing) yield* sliced(doc);
      })();
      started = now();
      if (work.next().done) return null;
      return (async () => {
        do {
          await pause();
          started = now();
        } while (!work.next().done);
      })();
    },
  };
}

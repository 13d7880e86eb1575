// Compact JSON texts of documents for the session record and the backups, kept by document and
// held as parts of about CHUNK_CHARS characters, never as one long string. Documents are values,
// so a parked tab's parts are written once and reused, the same strings, by every later session
// write, and the storage stores again only parts it has not stored (storage.ts, `RecordText`).
// Building one long string per write would copy megabytes several times over and leave them for
// the garbage collector, whose pauses then stall frames.
//
// New parts can be written in slices between frames (`prepare`): writing a 10,000-topic map at
// once takes longer than a frame, in slices no slice does. Joined, the parts are what
// `JSON.stringify(doc)` gives, except that a block of topics may write its characters past ASCII
// as escapes (`narrowed`): JSON.parse reads the same document from either.
//
//   const texts = createDocumentTexts(() => Date.now());
//   await texts.prepare([doc], () => nextTask());   // written in slices, now kept
//   texts.parts(doc)                                // the kept parts, or written at once
import { recordKeys } from "../core/access";
import { narrowJson } from "../core/jsonText";
import type { MapDocument } from "../core/model";

/** How long one slice may run before it hands the thread back. */
export const SLICE_MS = 6;
/** About how long one part grows before the next one starts. */
export const CHUNK_CHARS = 64 * 1024;
/**
 * Topics are written in blocks of this many, each block one part. A block whose topics are the
 * same records as at the last write is the same string again: the write costs a comparison of
 * records, and the storage keeps the pieces it stored for it.
 */
export const BLOCK_TOPICS = 200;

export interface DocumentTexts {
  /** The document's compact JSON as parts; joined, a text JSON.parse reads as `doc`. */
  parts(doc: MapDocument): readonly string[];
  /** The whole text (joined parts). */
  compact(doc: MapDocument): string;
  /** The text's length, without joining it. */
  length(doc: MapDocument): number;
  /**
   * Writes the parts of the documents not yet kept, handing the thread back (`pause`) whenever a
   * slice has run SLICE_MS. Null when every text was kept already or has been written within the
   * first slice, so callers can go on at once.
   */
  prepare(docs: readonly MapDocument[], pause: () => Promise<void>): Promise<void> | null;
}

/** `now` is the clock that measures slices, in milliseconds. */
export function createDocumentTexts(now: () => number): DocumentTexts {
  const kept = new WeakMap<object, { parts: string[]; length: number }>();
  let started = 0;
  // The text of each block of topics at the last write of a map, by the id the block starts with.
  // Only the last map written keeps its blocks, so a closed tab's records are not held here.
  interface Block {
    ids: readonly string[];
    nodes: readonly unknown[];
    lead: boolean;
    text: string;
    empty: boolean;
  }
  let blocks = new Map<string, Block>();
  const sameBlock = (block: Block, ids: readonly string[], record: Record<string, unknown>, from: number, to: number, lead: boolean) => {
    if (block.lead !== lead || block.ids.length !== to - from) return false;
    for (let i = from; i < to; i++) if (block.ids[i - from] !== ids[i] || block.nodes[i - from] !== record[ids[i]]) return false;
    return true;
  };

  // Yields where a slice ends; the caller pauses there.
  function* write(doc: MapDocument): Generator<void, void, void> {
    const out: string[] = [];
    let buffer: string[] = [];
    let size = 0;
    let total = 0;
    const emit = (token: string) => {
      buffer.push(token);
      size += token.length;
      if (size >= CHUNK_CHARS) flush();
    };
    const flush = () => {
      if (size === 0) return;
      const part = buffer.join("");
      out.push(part);
      total += part.length;
      buffer = [];
      size = 0;
    };
    emit("{");
    let firstMember = true;
    for (const [key, value] of Object.entries(doc)) {
      const plainNodes = key === "nodes" && typeof value === "object" && value !== null && !Array.isArray(value) && !("toJSON" in value);
      if (!plainNodes) {
        const text = JSON.stringify(value);
        if (text === undefined) continue;
        emit(`${firstMember ? "" : ","}${JSON.stringify(key)}:${text}`);
        firstMember = false;
        continue;
      }
      emit(`${firstMember ? "" : ","}"nodes":{`);
      firstMember = false;
      flush();
      let firstNode = true;
      const record = value as Record<string, unknown>;
      const ids = recordKeys(record);
      const written = new Map<string, Block>();
      for (let from = 0; from < ids.length; from += BLOCK_TOPICS) {
        const to = Math.min(ids.length, from + BLOCK_TOPICS);
        const lead = !firstNode;
        let block = blocks.get(ids[from]);
        if (block === undefined || !sameBlock(block, ids, record, from, to, lead)) {
          const entries: string[] = [];
          for (let i = from; i < to; i++) {
            // Topics' texts are not kept one by one: the blocks reuse every unchanged one, and a
            // text per record would hold a second copy of the whole map (60 MB at 50,000 topics).
            const text = JSON.stringify(record[ids[i]]);
            if (text !== undefined) entries.push(`${JSON.stringify(ids[i])}:${text}`);
          }
          const joined = narrowed(entries.join(","));
          block = { ids: ids.slice(from, to), nodes: ids.slice(from, to).map((id) => record[id]), lead, text: lead && joined !== "" ? "," + joined : joined, empty: joined === "" };
        }
        written.set(ids[from], block);
        if (!block.empty) {
          out.push(block.text);
          total += block.text.length;
          firstNode = false;
        }
        if (now() - started > SLICE_MS) yield;
      }
      blocks = written;
      emit("}");
    }
    emit("}");
    flush();
    if (!kept.has(doc)) kept.set(doc, { parts: out, length: total });
  }

  const entry = (doc: MapDocument) => {
    let found = kept.get(doc);
    if (!found) {
      const work = write(doc);
      while (!work.next().done);
      found = kept.get(doc)!;
    }
    return found;
  };

  return {
    parts: (doc) => entry(doc).parts,
    compact: (doc) => entry(doc).parts.join(""),
    length: (doc) => entry(doc).length,
    prepare(docs, pause) {
      const missing = docs.filter((doc) => !kept.has(doc));
      if (missing.length === 0) return null;
      const work = (function* () {
        for (const doc of missing) yield* write(doc);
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

/**
 * `text` with every character past ASCII written as a JSON escape ("\\u4f01"), which JSON.parse
 * reads back as the same character, when that takes fewer bytes. Engines store a string whose
 * characters all fit in a byte at one byte per character and any other at two, so a block of
 * topics in which a few titles are Japanese or emoji is held in half the memory this way (at
 * 50,000 topics the kept texts are some 60 MB); a block in which such characters are more than one
 * in five is kept as it is, since six bytes per character would take more. The whole block is
 * built again, not only its topics with wide characters: in WebKit a title read from a file
 * holding any wide character is stored at two bytes per character even when it has none
 * (escaping topic by topic left the 50,000-topic map at 596 MiB).
 */
export function narrowed(text: string): string {
  // Escapes are written for every character past ASCII, so those are the ones counted.
  let wide = 0;
  for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) > 0x7f) wide++;
  return wide === 0 || wide * 5 >= text.length ? text : narrowJson(text);
}

// Seeded fuzzing of every importer: generated maps of each format and damaged copies of them and
// of the fixtures. Every input must end in maps that keep the document's invariants or in an
// `ImportError`; any other exception fails with the seed that replays it.
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import { importMapFile, type ImportDeps } from "./importMaps";
import type { ChosenFile } from "./platform";
import { FREEMIND_FIXTURE, OPML_FIXTURE, XMIND_FIXTURE, XMIND_JSON_CONTENT, XMIND_XML_CONTENT, xmindFile } from "../core/importers/importFixtures";
import { ImportError } from "../core/importers/importError";
import { parseXmlInNode } from "../core/importers/nodeXml";

const CASES_PER_FORMAT = 1500;

/** mulberry32: the same seed gives the same inputs on every run. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (below: number) => Math.floor(next() * below);
  return { next, int, pick: <T,>(list: readonly T[]) => list[int(list.length)], chance: (p: number) => next() < p };
}
type Random = ReturnType<typeof random>;

const TITLES = ["Topic", "メインテーマ", "a &amp; b", "&lt;tag&gt;", "🍵✈️", "", "  ", "two&#10;lines", "&#0;", "&#xD800;", "q&quot;'"];
const COLORS = ["#ff0000", "#0f0", "red", "#12345", "", "#GGGGGG"];
const JUNK = ["<", ">", "&", "&x;", "]]>", "<![CDATA[", "<!--", "-->", "<!ENTITY a 'b'>", "<!DOCTYPE x>", "<?pi?>", "\u0000", "\uFFFF", '"', "'", "</node>", "<node>", "<outline>", "</outline>", "<topic>", "\n"];

function treeXml(r: Random, element: string, attrs: (r: Random, i: number) => string, inner: (r: Random, i: number) => string): string {
  let count = 0;
  const build = (depth: number): string => {
    const i = count++;
    const children = depth > 6 || count > 60 ? 0 : r.int(4);
    let out = `<${element} ${attrs(r, i)}>${inner(r, i)}`;
    for (let c = 0; c < children; c++) out += build(depth + 1);
    return out + `</${element}>`;
  };
  return build(0);
}

const generators: Record<string, (r: Random) => string | Uint8Array> = {
  opml: (r) =>
    `<opml version="2.0"><head><title>${r.pick(TITLES)}</title></head><body>` +
    treeXml(r, "outline", (r) => `text="${r.pick(TITLES)}"${r.chance(0.3) ? ` _note="${r.pick(TITLES)}"` : ""}${r.chance(0.2) ? ` _link="${r.pick(["https://x.org", "javascript:1", ""])}"` : ""}`, () => "") +
    `</body></opml>`,
  mm: (r) =>
    `<map version="1.0.1">` +
    treeXml(
      r,
      "node",
      (r, i) =>
        `ID="ID_${i}" TEXT="${r.pick(TITLES)}" POSITION="${r.pick(["left", "right", "up", ""])}" FOLDED="${r.pick(["true", "false", "yes"])}" COLOR="${r.pick(COLORS)}" BACKGROUND_COLOR="${r.pick(COLORS)}"`,
      (r) =>
        (r.chance(0.3) ? `<icon BUILTIN="${r.pick(["idea", "full-1", "flag-red", "nope", ""])}"/>` : "") +
        (r.chance(0.3) ? `<arrowlink DESTINATION="ID_${r.int(80)}"/>` : "") +
        (r.chance(0.2) ? `<richcontent TYPE="${r.pick(["NODE", "NOTE", "DETAILS", "X"])}"><html><body><p>${r.pick(TITLES)}</p><br/><pre> a  b </pre></body></html></richcontent>` : ""),
    ) +
    `</map>`,
  xmindJson: (r) => {
    const value = (depth: number): unknown => {
      const kinds = [() => r.pick(TITLES), () => r.int(100), () => null, () => [], () => ({}), () => (depth < 5 ? topic(depth + 1) : "x")];
      return r.pick(kinds)();
    };
    let count = 0;
    const topic = (depth: number): Record<string, unknown> => {
      const id = `t${count++}`;
      const attached = depth > 5 || count > 60 ? [] : Array.from({ length: r.int(4) }, () => topic(depth + 1));
      const detached = depth === 0 && r.chance(0.5) ? [{ ...topic(depth + 1), position: r.chance(0.5) ? { x: r.int(500), y: "a" } : value(depth) }] : [];
      const t: Record<string, unknown> = { id, title: r.chance(0.9) ? r.pick(TITLES) : value(depth), children: r.chance(0.9) ? { attached, detached } : value(depth) };
      if (r.chance(0.3)) t.notes = r.chance(0.7) ? { plain: { content: r.pick(TITLES) } } : value(depth);
      if (r.chance(0.3)) t.markers = r.chance(0.7) ? [{ markerId: r.pick(["priority-2", "flag-red", "x"]) }] : value(depth);
      if (r.chance(0.2)) t.branch = r.pick(["folded", "x", 3]);
      return t;
    };
    const sheets = Array.from({ length: 1 + r.int(3) }, () => ({
      title: r.pick(TITLES),
      rootTopic: r.chance(0.95) ? topic(0) : value(0),
      relationships: Array.from({ length: r.int(4) }, () => ({ end1Id: `t${r.int(count + 2)}`, end2Id: r.chance(0.9) ? `t${r.int(count + 2)}` : value(0) })),
    }));
    return xmindFile({ "content.json": JSON.stringify(r.chance(0.95) ? sheets : value(0)) });
  },
  xmindXml: (r) => {
    const topics = treeXml(r, "topic", (_r, i) => `id="x${i}"${r.chance(0.2) ? ' branch="folded"' : ""}`, (r) => `<title>${r.pick(TITLES)}</title>` + (r.chance(0.5) ? "<children><topics type=\"attached\">" : ""))
      .replace(/<children><topics type="attached">((?:(?!<children>).)*?)<\/topic>/g, "$1</topic>");
    return xmindFile({ "content.xml": `<xmap-content><sheet>${topics}<relationships><relationship end1="x1" end2="x${r.int(20)}"/></relationships></sheet></xmap-content>` });
  },
};

const seeds: Record<string, () => string | Uint8Array> = {
  opml: () => OPML_FIXTURE,
  mm: () => FREEMIND_FIXTURE,
  xmindJson: XMIND_FIXTURE,
  xmindXml: () => xmindFile({ "content.xml": XMIND_XML_CONTENT, "content.json.bak": JSON.stringify(XMIND_JSON_CONTENT) }),
};

/** Damages a text or a zip: cuts, repeats, junk inserted, bytes flipped, or an entry's text damaged. */
function damage(r: Random, input: string | Uint8Array): string | Uint8Array {
  if (typeof input !== "string") {
    if (r.chance(0.4)) {
      // Damage the text inside and zip it again, so the damage reaches the reader.
      const inner = r.chance(0.5) ? JSON.stringify(XMIND_JSON_CONTENT) : XMIND_XML_CONTENT;
      return zipSync({ [r.chance(0.5) ? "content.json" : "content.xml"]: strToU8(String(damage(r, inner))) });
    }
    const bytes = input.slice(0, r.chance(0.3) ? r.int(input.length) : input.length);
    for (let n = r.int(6); n > 0 && bytes.length > 0; n--) bytes[r.int(bytes.length)] = r.int(256);
    return bytes;
  }
  let text = input;
  for (let n = 1 + r.int(4); n > 0; n--) {
    const at = r.int(text.length + 1);
    switch (r.int(4)) {
      case 0:
        text = text.slice(0, at) + text.slice(at + r.int(40));
        break;
      case 1:
        text = text.slice(0, at) + text.slice(at, at + r.int(200)) + text.slice(at);
        break;
      case 2:
        text = text.slice(0, at) + r.pick(JUNK) + text.slice(at);
        break;
      default:
        text = text.slice(0, at);
    }
  }
  return text;
}

const deps: ImportDeps = { parseXml: parseXmlInNode, layout: 0, edgeStyle: 0, rootColor: 4278221567, now: () => 1_700_000_000_000 };
const extension: Record<string, string> = { opml: ".opml", mm: ".mm", xmindJson: ".xmind", xmindXml: ".xmind" };

function chosen(name: string, data: string | Uint8Array): ChosenFile {
  const bytes = typeof data === "string" ? strToU8(data) : data;
  return { name, type: "", size: bytes.length, text: async () => "", dataUrl: async () => "", bytes: async () => bytes };
}

describe.each(Object.keys(generators))("fuzzing the %s importer", (format) => {
  it(`${CASES_PER_FORMAT} generated and damaged files end in maps or a refusal`, async () => {
    const failures: string[] = [];
    const endings = { maps: 0, refused: 0 };
    for (let seed = 1; seed <= CASES_PER_FORMAT; seed++) {
      const r = random(seed * 7919 + format.length);
      const base = r.chance(0.5) ? generators[format](r) : seeds[format]();
      const input = r.chance(0.6) ? damage(r, base) : base;
      try {
        const docs = await importMapFile(chosen(`f${seed}${extension[format]}`, input), deps);
        for (const doc of docs) {
          // Every child names a topic that names it back, and the document survives a save.
          for (const node of Object.values(doc.nodes)) {
            for (const child of node.childIds) if (doc.nodes[child]?.parentId !== node.id) throw new Error(`broken child ${child}`);
          }
          readNativeDocument(writeNativeDocument(doc));
        }
        endings.maps++;
      } catch (error) {
        if (error instanceof ImportError) endings.refused++;
        else failures.push(`seed ${seed}: ${error instanceof Error ? error.stack : String(error)}`);
      }
    }
    expect(failures.slice(0, 5)).toEqual([]);
    // Both endings must occur, or the inputs are not reaching the reader.
    expect(endings.maps).toBeGreaterThan(CASES_PER_FORMAT / 10);
    expect(endings.refused).toBeGreaterThan(CASES_PER_FORMAT / 10);
  }, 120_000);
});

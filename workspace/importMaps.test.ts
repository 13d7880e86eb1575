import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { argbToCss, type MapDocument } from "../core/model";
import { readNativeDocument, writeNativeDocument } from "../core/nativeFormat";
import { normalizeLoadedDocument } from "../core/normalize";
import { opmlText } from "../core/textFormats";
import { importMapFile, type ImportDeps } from "./importMaps";
import type { ChosenFile } from "./platform";
import {
  FREEMIND_FIXTURE,
  OPML_FIXTURE,
  XMIND_FIXTURE,
  XMIND_JSON_CONTENT,
  XMIND_XML_FIXTURE,
  xmindFile,
} from "../core/importers/importFixtures";
import { ImportError } from "../core/importers/importError";
import { parseXmlInNode } from "../core/importers/nodeXml";

const deps: ImportDeps = { parseXml: parseXmlInNode, layout: 0, edgeStyle: 0, rootColor: 4278221567, now: () => 1_700_000_000_000 };

function chosen(name: string, data: string | Uint8Array): ChosenFile {
  const bytes = typeof data === "string" ? strToU8(data) : data;
  return {
    name,
    type: "",
    size: bytes.length,
    text: async () => new TextDecoder().decode(bytes),
    dataUrl: async () => "data:application/octet-stream;base64," + Buffer.from(bytes).toString("base64"),
  };
}

/** The map as indented lines: title, then what the importer mapped, then floating topics and cross-links. */
function describeMap(doc: MapDocument): string {
  const lines: string[] = [`name: ${doc.fileName}`];
  const walk = (id: string, depth: number) => {
    const n = doc.nodes[id];
    const marks = [
      n.icon && `icon ${n.icon}`,
      n.note && `note ${JSON.stringify(n.note)}`,
      n.subtitle && `subtitle ${JSON.stringify(n.subtitle)}`,
      n.link && `link ${n.link}`,
      n.isCollapsed && "collapsed",
      n.textColor !== undefined && `text ${argbToCss(n.textColor)}`,
      n.color !== doc.nodes[doc.rootId].color && `border ${argbToCss(n.color)}`,
    ].filter(Boolean);
    lines.push(`${"  ".repeat(depth)}${JSON.stringify(n.text)}${marks.length ? " [" + marks.join(", ") + "]" : ""}`);
    for (const child of n.childIds) walk(child, depth + 1);
  };
  walk(doc.rootId, 0);
  for (const n of Object.values(doc.nodes)) if (n.parentId === null && n.id !== doc.rootId) {
    lines.push("floating:");
    walk(n.id, 1);
  }
  for (const r of doc.relationships) lines.push(`link ${doc.nodes[r.fromId].text} -> ${doc.nodes[r.toId].text}`);
  return lines.join("\n");
}

describe("importing each format", () => {
  it.each([
    {
      name: "OPML",
      file: () => chosen("trip.opml", OPML_FIXTURE),
      expected: [
        `name: Trip plan`,
        `"Trip"`,
        `  "Travel" [note "Book early"]`,
        `    "Train & bus"`,
        `    "Site" [link https://example.org/a]`,
        `  "日本語"`,
      ],
    },
    {
      name: "FreeMind",
      file: () => chosen("project.mm", FREEMIND_FIXTURE),
      expected: [
        `name: project`,
        `"Project"`,
        `  "Rich title\\nsecond line" [note "A note", link https://example.org/b, collapsed, border #00ff00]`,
        `    "Hidden child" [note "Old note", border #00ff00]`,
        `  "Plain" [icon 3️⃣]`,
        `  "Left idea" [icon 💡, text #ff0000]`,
        `link Rich title\nsecond line -> Left idea`,
      ],
    },
    {
      name: "XMind (content.xml)",
      file: () => chosen("old.xmind", XMIND_XML_FIXTURE()),
      expected: [
        `name: old`,
        `"Old centre"`,
        `  "Old alpha" [icon ✅, note "Old note", link https://example.org/d]`,
        `  "Old beta" [collapsed]`,
        `    "Old beta one"`,
        `floating:`,
        `  "Old loose"`,
        `link Old beta one -> Old alpha`,
      ],
    },
  ])("$name", async ({ file, expected }) => {
    const [doc] = await importMapFile(file(), deps);
    expect(describeMap(doc)).toBe(expected.join("\n"));
  });

  it("XMind content.json: every sheet is a map, the first named after the file; labels left out", async () => {
    const docs = await importMapFile(chosen("plan.xmind", XMIND_FIXTURE()), deps);
    expect(docs.map(describeMap)).toEqual([
      [
        `name: plan`,
        `"Centre"`,
        `  "Alpha" [icon 1️⃣, note "Alpha note", link https://example.org/c]`,
        `  "Beta" [collapsed]`,
        `    "Beta one"`,
        `floating:`,
        `  "Loose"`,
        `    "Loose child"`,
        `link Alpha -> Loose`,
      ].join("\n"),
      [`name: plan - Second`, `"Other centre"`].join("\n"),
    ]);
    // The detached topic stays where XMind put it relative to the centre; its branch is laid out.
    const [doc] = docs;
    const root = doc.nodes.root.position;
    const loose = Object.values(doc.nodes).find((n) => n.text === "Loose")!;
    const looseChild = Object.values(doc.nodes).find((n) => n.text === "Loose child")!;
    expect([loose.position.dx - root.dx, loose.position.dy - root.dy]).toEqual([300, -200]);
    expect(looseChild.position.dx).toBeGreaterThan(loose.position.dx);
  });

  it.each([0, 1, 2, 3, 4])("lays the map out in the given layout %i, branches away from the root", async (layout) => {
    const [doc] = await importMapFile(chosen("trip.opml", OPML_FIXTURE), { ...deps, layout });
    expect(doc.layout).toBe(layout);
    const at = (text: string) => Object.values(doc.nodes).find((n) => n.text === text)!.position;
    // Grandchildren never sit on the root, the radial layout included.
    const root = at("Trip");
    for (const text of ["Train & bus", "Site"]) expect(Math.hypot(at(text).dx - root.dx, at(text).dy - root.dy)).toBeGreaterThan(100);
  });

  it.each([
    { name: "OPML", file: () => chosen("trip.opml", OPML_FIXTURE) },
    { name: "FreeMind", file: () => chosen("project.mm", FREEMIND_FIXTURE) },
    { name: "XMind", file: () => chosen("plan.xmind", XMIND_FIXTURE()) },
  ])("$name: saved and reopened, the map comes back as the same text", async ({ file }) => {
    for (const doc of await importMapFile(file(), deps)) {
      const text = writeNativeDocument(doc);
      expect(writeNativeDocument(normalizeLoadedDocument(readNativeDocument(text)))).toBe(text);
    }
  });

  it("reads our own OPML export back with its titles and links", async () => {
    const [doc] = await importMapFile(chosen("trip.opml", OPML_FIXTURE), deps);
    const [again] = await importMapFile(chosen("again.opml", opmlText(doc)), deps);
    expect(describeMap(again)).toBe(describeMap({ ...doc, nodes: { ...doc.nodes, [doc.nodes.root.childIds[0]]: { ...doc.nodes[doc.nodes.root.childIds[0]], note: null } } }));
  });

  it("recognises a file by its content when the name has another extension", async () => {
    const docs = await Promise.all([
      importMapFile(chosen("export.xml", OPML_FIXTURE), deps),
      importMapFile(chosen("map.txt", FREEMIND_FIXTURE), deps),
      importMapFile(chosen("download", XMIND_FIXTURE()), deps),
    ]);
    expect(docs.map(([d]) => d.nodes.root.text)).toEqual(["Trip", "Project", "Centre"]);
  });

  it("gives 10,000 topics unique ids in the usual form", async () => {
    const outlines = Array.from({ length: 10_000 }, (_, i) => `<outline text="T${i}"/>`).join("");
    const [doc] = await importMapFile(chosen("big.opml", `<opml><body><outline text="R">${outlines}</outline></body></opml>`), deps);
    const ids = Object.keys(doc.nodes);
    expect(ids).toHaveLength(10_001);
    expect(ids.slice(1).every((id) => /^n_\d+_\d{1,3}$/.test(id))).toBe(true);
  });
});

describe("refusing bad input", () => {
  const deep = (levels: number, open: string, close: string) => open.repeat(levels) + close.repeat(levels);
  const bomb = () => {
    // 80 MiB of zeros compress to about 80 KB: declared honestly, the ratio gives it away.
    const zeros = new Uint8Array(80 * 1024 * 1024);
    return zipSync({ "content.json": zeros }, { level: 9 });
  };
  it.each([
    { name: "malformed XML", file: () => chosen("a.opml", "<opml><body><outline text='x'></body></opml>"), reason: /not well-formed XML/ },
    { name: "truncated XML", file: () => chosen("a.mm", FREEMIND_FIXTURE.slice(0, 200)), reason: /not well-formed XML/ },
    { name: "another XML document", file: () => chosen("a.opml", "<html><body/></html>"), reason: /not an OPML outline/ },
    { name: "a map without a root topic", file: () => chosen("a.mm", "<map version='1.0'/>"), reason: /no root topic/ },
    { name: "a declared entity", file: () => chosen("a.opml", `<!DOCTYPE opml [<!ENTITY a "aaaa">]><opml><body><outline text="&a;"/></body></opml>`), reason: /declares XML entities/ },
    { name: "an external entity", file: () => chosen("a.mm", `<!DOCTYPE map [<!ENTITY x SYSTEM "file:///etc/passwd">]><map><node TEXT="&x;"/></map>`), reason: /declares XML entities/ },
    { name: "an undeclared entity", file: () => chosen("a.mm", `<map><node TEXT="&x;"/></map>`), reason: /not well-formed XML/ },
    { name: "topics 10,001 deep (OPML)", file: () => chosen("a.opml", `<opml><body>${deep(10_002, "<outline text='x'>", "</outline>")}</body></opml>`), reason: /more than 10000 levels/ },
    { name: "topics 10,001 deep (FreeMind)", file: () => chosen("a.mm", `<map>${deep(10_002, "<node TEXT='x'>", "</node>")}</map>`), reason: /more than 10000 levels/ },
    {
      name: "topics 10,001 deep (XMind)",
      file: () => {
        // Written by hand: JSON.stringify itself gives up on a value nested this deep.
        const topics = deep(10_001, `{"id":"t","title":"x","children":{"attached":[`, "]}}").replace(/\[\]/, `[{"id":"leaf","title":"x"}]`);
        return chosen("a.xmind", xmindFile({ "content.json": `[{"rootTopic":${topics}}]` }));
      },
      reason: /more than 10000 levels/,
    },
    { name: "a file that is no zip", file: () => chosen("a.xmind", "PK\u0003\u0004 not really"), reason: /not a readable zip/ },
    { name: "a truncated zip", file: () => chosen("a.xmind", XMIND_FIXTURE().slice(0, 150)), reason: /not a readable zip/ },
    { name: "a zip without content", file: () => chosen("a.xmind", xmindFile({ "other.txt": "x" })), reason: /no XMind content/ },
    { name: "content.json that is not JSON", file: () => chosen("a.xmind", xmindFile({ "content.json": "[{" })), reason: /not valid JSON/ },
    { name: "a zip bomb", file: () => chosen("a.xmind", bomb()), reason: /expands to more than 64 MiB/ },
    { name: "an unknown kind of file", file: () => chosen("notes.txt", "just words"), reason: /not an OPML, FreeMind/ },
  ])("$name", async ({ file, reason }) => {
    const f = file();
    const error = await importMapFile(f, deps).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ImportError);
    expect((error as ImportError).message).toMatch(new RegExp(`^Cannot import "${f.name.replace(".", "\\.")}": `));
    expect((error as ImportError).message).toMatch(reason);
  });

  it("accepts topics exactly 10,000 deep and lays them out", async () => {
    const [doc] = await importMapFile(chosen("a.mm", `<map>${deep(10_000, "<node TEXT='x'>", "</node>")}</map>`), deps);
    const xs = Object.values(doc.nodes).map((n) => n.position.dx);
    expect(xs).toHaveLength(10_000);
    expect(new Set(xs).size).toBe(10_000);
  });

  it("refuses a highly compressed entry under the size limit, and an entry that lies about its size", async () => {
    const zeros = zipSync({ "content.json": new Uint8Array(8 * 1024 * 1024) }, { level: 9 });
    await expect(importMapFile(chosen("a.xmind", zeros), deps)).rejects.toThrow(/compressed more than 200 to 1/);
    // The local and central headers claim 10 bytes; fflate stops writing there, so the text is cut.
    const honest = xmindFile({ "content.json": JSON.stringify(XMIND_JSON_CONTENT) });
    const lying = patchDeclaredSizes(honest, 10);
    await expect(importMapFile(chosen("a.xmind", lying), deps)).rejects.toThrow(/not valid JSON/);
  });

  it("refuses a file over 64 MiB before reading it", async () => {
    const file: ChosenFile = { ...chosen("big.opml", ""), size: 64 * 1024 * 1024 + 1, text: () => Promise.reject(new Error("read")) };
    await expect(importMapFile(file, deps)).rejects.toThrow(/larger than 64 MiB/);
  });
});

/** The zip with every entry's uncompressed size, in both headers, set to `size`. */
function patchDeclaredSizes(zip: Uint8Array, size: number): Uint8Array {
  const out = zip.slice();
  const view = new DataView(out.buffer);
  for (let i = 0; i + 4 <= out.length; i++) {
    const signature = view.getUint32(i, true);
    if (signature === 0x04034b50) view.setUint32(i + 22, size, true);
    if (signature === 0x02014b50) view.setUint32(i + 24, size, true);
  }
  return out;
}

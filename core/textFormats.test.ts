import { describe, expect, it } from "vitest";
import { exportFile } from "./exportFile";
import { createDocument, type MapDocument, type MapNode } from "./model";
import { writeCompactDocument } from "./nativeFormat";
import { frontMatterJson, markdownListLines, markdownText, opmlText, outlineText, readMarkdownDocument } from "./textFormats";

function topic(id: string, text: string, parentId: string | null, childIds: string[], extra: object = {}): MapNode {
  return { id, text, color: 4278190080, position: { dx: 0, dy: 0 }, parentId, childIds, ...extra };
}

// The trip map: root "Plan" with "Book & pay" (linked) and "Pack", plus a floating topic and a
// cross-link that only the front matter carries.
function tripMap(extra: Partial<MapDocument> = {}): MapDocument {
  const base = createDocument();
  return Object.freeze({
    ...base,
    fileName: "Trip",
    nodes: {
      root: { ...base.nodes.root, text: "Plan", childIds: ["a", "b"] },
      a: topic("a", "Book & pay", "root", [], { link: "/docs/a" }),
      b: topic("b", "Pack", "root", []),
      f: topic("f", "Floating", null, []),
    },
    relationships: [{ id: "r", fromId: "a", toId: "f", color: 4286340287, label: null }],
    ...extra,
  });
}

describe("text exports", () => {
  it("writes the trip map as Markdown", () => {
    const doc = tripMap();
    expect(markdownText(doc)).toBe(
      ["---", "nodeloom: " + writeCompactDocument(doc), "---", "", "# Trip", "", "- Plan", "  - Book & pay", "  - Pack"].join("\n"),
    );
  });

  it("writes the trip map as outline text", () => {
    expect(outlineText(tripMap())).toBe("- Plan\n  - Book & pay\n  - Pack");
  });

  it("writes the trip map as OPML", () => {
    expect(opmlText(tripMap())).toBe(
      [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<opml version="2.0">',
        "  <head>",
        "    <title>Trip</title>",
        "  </head>",
        "  <body>",
        '    <outline text="Plan">',
        '      <outline text="Book &amp; pay" _link="/docs/a" />',
        '      <outline text="Pack" />',
        "    </outline>",
        "  </body>",
        "</opml>",
        "",
      ].join("\n"),
    );
  });

  it("writes multi-line texts raw, exports collapsed branches and skips ids that name no topic", () => {
    const base = createDocument();
    const doc: MapDocument = {
      ...base,
      fileName: `<"Q's & A">`,
      nodes: {
        root: { ...base.nodes.root, text: "Top", childIds: ["a", "gone", "c"] },
        a: topic("a", "two\nlines", "root", ["b"], { isCollapsed: true, link: "" }),
        b: topic("b", "hidden <b>", "a", []),
        c: topic("c", "only missing children", "root", ["gone"]),
      },
    };
    expect(outlineText(doc)).toBe("- Top\n  - two\nlines\n    - hidden <b>\n  - only missing children");
    expect(markdownListLines(doc, doc.nodes.a, 3)).toEqual(["      - two\nlines", "        - hidden <b>"]);
    expect(opmlText(doc).split("\n").slice(3, 14)).toEqual([
      "    <title>&lt;&quot;Q&apos;s &amp; A&quot;&gt;</title>",
      "  </head>",
      "  <body>",
      '    <outline text="Top">',
      '      <outline text="two',
      'lines">',
      '        <outline text="hidden &lt;b&gt;" />',
      "      </outline>",
      '      <outline text="only missing children">',
      "      </outline>",
      "    </outline>",
    ]);
  });

  it("writes a topic listed twice or in a cycle once", () => {
    const base = createDocument();
    const doc: MapDocument = {
      ...base,
      nodes: { root: { ...base.nodes.root, text: "R", childIds: ["a", "a"] }, a: topic("a", "A", "root", ["root"]) },
    };
    expect(outlineText(doc)).toBe("- R\n  - A");
    expect(opmlText(doc)).toContain('    <outline text="R">\n      <outline text="A">\n      </outline>\n    </outline>\n');
  });

  it("names an untitled map after its format", () => {
    const doc = tripMap({ fileName: "" });
    expect(markdownText(doc).split("\n")[4]).toBe("# Untitled Mind Map");
    expect(opmlText(doc).split("\n")[3]).toBe("    <title>Mind Map</title>");
    expect(
      (["json", "markdown", "outline", "opml"] as const).map((format) => {
        const { fileName, mediaType } = exportFile(doc, format);
        return [fileName, mediaType];
      }),
    ).toEqual([
      ["mindmap.json", "application/json"],
      ["mindmap.md", "text/markdown"],
      ["mindmap.txt", "text/plain"],
      ["mindmap.opml", "text/x-opml"],
    ]);
    expect(exportFile(tripMap({ fileName: " a/b " }), "markdown").fileName).toBe(" a/b .md");
  });

  it("writes no list without a root, and refuses OPML", () => {
    const doc = tripMap({ rootId: "gone" });
    expect(markdownText(doc).split("\n").slice(3)).toEqual(["", "# Trip", ""]);
    expect(outlineText(doc)).toBe("");
    expect(() => opmlText(doc)).toThrow(new Error("Invalid mind map"));
    expect(() => exportFile(doc, "opml")).toThrow(new Error("Invalid mind map"));
  });
});

describe("readMarkdownDocument", () => {
  it("reads an export back whole, ignoring an edited list", () => {
    const doc = tripMap({ bgMode: "color", ...({ futureMember: { kept: [1, 2] } } as object) });
    expect(readMarkdownDocument(markdownText(doc))).toEqual(doc);
    const edited = markdownText(doc).replace("  - Pack", "  - Pack\n  - Added elsewhere");
    expect(readMarkdownDocument(edited)).toEqual(doc);
  });

  it("reads back a map whose texts hold runs of hyphens", () => {
    const base = tripMap();
    const doc: MapDocument = {
      ...base,
      fileName: "---",
      nodes: {
        ...base.nodes,
        a: { ...base.nodes.a, text: "a---b----c", note: "--\n---" },
        "id---x": topic("id---x", "-", null, [], { "member---name": "--- -- ---" }),
      },
    };
    const json = frontMatterJson(doc);
    expect(json).not.toContain("---");
    expect(json).toContain(String.raw`"a\u002d\u002d\u002db\u002d\u002d\u002d\u002dc"`);
    expect(JSON.parse(json)).toEqual(doc);
    expect(readMarkdownDocument(markdownText(doc))).toEqual(doc);
  });

  it.each([
    { name: "indented", text: "---\n   nodeloom:   {\"nodes\": {}}  \n---" },
    { name: "with CR LF line ends", text: "---\r\nnodeloom: {\"nodes\": {}}\r\n---\r\n\r\n# x\r\n" },
    { name: "after other front matter", text: "intro\n---\ntitle: x\nnodeloom:{\"nodes\": {}}\n---\n- list ---" },
    { name: "with markers inside lines", text: "a ---x\nnodeloom: {\"nodes\": {}}\ny--- b" },
  ])("finds the front-matter line $name", ({ text }) => {
    expect(readMarkdownDocument(text)).toEqual({ nodes: {}, relationships: [] });
  });

  it.each([
    { name: "plain Markdown", text: "# Notes\n\n- one\n- two" },
    { name: "a single marker", text: "---\nnodeloom: {\"nodes\": {}}\n" },
    { name: "front matter without the line", text: "---\ntitle: x\n---\nnodeloom: {\"nodes\": {}}" },
    { name: "the line without nodes", text: "---\nnodeloom: {\"version\": 1}\n---" },
    { name: "nodes false", text: "---\nnodeloom: {\"nodes\": false}\n---" },
    { name: "a JSON list", text: "---\nnodeloom: []\n---" },
    { name: "values nested too deep", text: `---\nnodeloom: {"nodes": {}, "x": ${"[".repeat(200)}${"]".repeat(200)}}\n---` },
  ])("rejects $name with Invalid file", ({ text }) => {
    expect(() => readMarkdownDocument(text)).toThrow(expect.objectContaining({ message: "Invalid file" }));
  });

  it("passes the parser's error on, as for a map with hyphens written by the unescaped form", () => {
    const unescaped = '---\nnodeloom: {"nodes": {"root": {"text": "a---b"}}}\n---';
    expect(() => readMarkdownDocument(unescaped)).toThrow(SyntaxError);
  });
});

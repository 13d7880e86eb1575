// Small files of each format for the importers' tests, the journeys and the fuzzer's seeds. Each
// uses every feature its importer maps.
import { strToU8, zipSync } from "fflate";

export const OPML_FIXTURE = `<?xml version="1.0" encoding="UTF-8"?>
<opml version="2.0">
  <head>
    <title>Trip plan</title>
  </head>
  <body>
    <outline text="Trip">
      <outline text="Travel" _note="Book early">
        <outline text="Train &amp; bus" />
        <outline text="Site" _link="https://example.org/a" />
      </outline>
      <outline text="日本語" />
    </outline>
  </body>
</opml>
`;

export const FREEMIND_FIXTURE = `<map version="1.0.1">
<!-- A comment the reader skips. -->
<node TEXT="Project" ID="ID_root">
<node TEXT="Left idea" POSITION="left" ID="ID_left" COLOR="#ff0000">
<icon BUILTIN="idea"/>
</node>
<node ID="ID_rich" POSITION="right" FOLDED="true" BACKGROUND_COLOR="#00ff00" LINK="https://example.org/b">
<richcontent TYPE="NODE"><html><head></head><body><p>Rich   <b>title</b></p><p>second line</p></body></html></richcontent>
<richcontent TYPE="NOTE"><html><body><p>A note</p></body></html></richcontent>
<arrowlink DESTINATION="ID_left"/>
<node TEXT="Hidden child" ID="ID_hidden">
<hook NAME="accessories/plugins/NodeNote.properties"><text>Old note</text></hook>
</node>
</node>
<node TEXT="Plain" ID="ID_plain"><icon BUILTIN="unknown-icon"/><icon BUILTIN="full-3"/></node>
</node>
</map>
`;

/** XMind 2020 content: two sheets, a detached topic, a relationship, notes, markers, a fold. */
export const XMIND_JSON_CONTENT = [
  {
    id: "s1",
    class: "sheet",
    title: "Main",
    rootTopic: {
      id: "t_root",
      title: "Centre",
      children: {
        attached: [
          {
            id: "t_a",
            title: "Alpha",
            notes: { plain: { content: "Alpha note" } },
            markers: [{ markerId: "priority-1" }],
            labels: ["ignored"],
            href: "https://example.org/c",
          },
          { id: "t_b", title: "Beta", branch: "folded", children: { attached: [{ id: "t_b1", title: "Beta one" }] } },
        ],
        detached: [{ id: "t_free", title: "Loose", position: { x: 300, y: -200 }, children: { attached: [{ id: "t_free1", title: "Loose child" }] } }],
      },
    },
    relationships: [{ id: "r1", end1Id: "t_a", end2Id: "t_free" }, { id: "r2", end1Id: "t_a", end2Id: "t_missing" }],
  },
  { id: "s2", class: "sheet", title: "Second", rootTopic: { id: "u_root", title: "Other centre" } },
];

export const XMIND_XML_CONTENT = `<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" xmlns:svg="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" version="2.0">
  <sheet id="s1">
    <topic id="x_root">
      <title>Old centre</title>
      <children>
        <topics type="attached">
          <topic id="x_a" xlink:href="https://example.org/d"><title>Old alpha</title><notes><plain>Old note</plain></notes>
            <marker-refs><marker-ref marker-id="task-done"/></marker-refs></topic>
          <topic id="x_b" branch="folded"><title>Old beta</title>
            <children><topics type="attached"><topic id="x_b1"><title>Old beta one</title></topic></topics></children></topic>
        </topics>
        <topics type="detached">
          <topic id="x_free"><position svg:x="100" svg:y="250"/><title>Old loose</title></topic>
        </topics>
      </children>
    </topic>
    <relationships><relationship id="r" end1="x_b1" end2="x_a"/></relationships>
    <title>Old sheet</title>
  </sheet>
</xmap-content>
`;

/** An XMind file: a zip of the given entries. */
export function xmindFile(entries: Record<string, string>): Uint8Array {
  const files: Record<string, Uint8Array> = {};
  for (const [name, text] of Object.entries(entries)) files[name] = strToU8(text);
  return zipSync(files);
}

export const XMIND_FIXTURE = () =>
  xmindFile({ "content.json": JSON.stringify(XMIND_JSON_CONTENT), "metadata.json": "{}", "content.xml": "<xmap-content/>" });
export const XMIND_XML_FIXTURE = () => xmindFile({ "content.xml": XMIND_XML_CONTENT });

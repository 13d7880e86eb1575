import { describe, expect, it } from "vitest";
import { exportFileName, safeDownloadName, sanitizedBaseName, stripExtension } from "./fileNames";
import { createDocument } from "./model";
import { InvalidFileError, writeNativeDocument } from "./nativeFormat";
import { readDocumentFile } from "./readDocumentFile";
import { markdownText } from "./textFormats";

describe("file names", () => {
  it.each([
    { input: "map.nloom", expected: "map" },
    { input: "a.b.c", expected: "a.b" },
    { input: ".nloom", expected: "" },
    { input: "name.", expected: "name." },
    { input: "no extension", expected: "no extension" },
    { input: "  spaced name .json", expected: "spaced name" },
    { input: "旅行.md", expected: "旅行" },
  ])("stripExtension($input) is $expected", ({ input, expected }) => {
    expect(stripExtension(input)).toBe(expected);
  });

  it.each([
    { fileName: " My: map? ", expected: "My_ map_" },
    { fileName: "   ", expected: "mindmap" },
    { fileName: 'a\\b/c*d"e<f>g|h', expected: "a_b_c_d_e_f_g_h" },
  ])("sanitizedBaseName of $fileName is $expected", ({ fileName, expected }) => {
    expect(sanitizedBaseName({ ...createDocument(), fileName })).toBe(expected);
  });

  it("names exports after the map as it is, or mindmap", () => {
    expect(exportFileName({ ...createDocument(), fileName: "Plan: v2" }, ".opml")).toBe("Plan: v2.opml");
    expect(exportFileName(createDocument(), ".json")).toBe("mindmap.json");
  });
});

describe("safeDownloadName", () => {
  const bytes = (text: string) => Buffer.byteLength(text, "utf8");
  const long = (unit: string, count: number) => unit.repeat(count);

  it.each([
    { name: "slashes both ways", input: "a/b\\c.txt", expected: "a_b_c.txt" },
    { name: "control characters", input: "a/b\u0001.txt", expected: "a_b.txt" },
    { name: "tab, DEL and C1", input: "x\ty\u007fz\u0085.md", expected: "xyz.md" },
    { name: "lone surrogate", input: "a\ud800b.svg", expected: "a\ufffdb.svg" },
    { name: "empty", input: "", expected: "mindmap.nloom" },
    { name: "only controls", input: "\u0000\u001f", expected: "mindmap.nloom" },
    { name: "dot-dot", input: "..", expected: "mindmap.nloom" },
    { name: "ordinary name untouched", input: "地図 (2).nloom", expected: "地図 (2).nloom" },
    { name: "exactly 255 bytes", input: long("a", 249) + ".nloom", expected: long("a", 249) + ".nloom" },
    { name: "ASCII over 255", input: long("a", 300) + ".nloom", expected: long("a", 249) + ".nloom" },
    // 84 three-byte characters fill 252 bytes; a fourth byte of a character would not fit.
    { name: "CJK cut on a character boundary", input: long("語", 100) + ".md", expected: long("語", 84) + ".md" },
    { name: "emoji not split", input: long("😀", 70) + ".png", expected: long("😀", 62) + ".png" },
    { name: "an over-long 'extension' is not kept", input: "x." + long("b", 300), expected: "x." + long("b", 253) },
  ])("$name", ({ input, expected }) => {
    const safe = safeDownloadName(input, "mindmap.nloom");
    expect(safe).toBe(expected);
    expect(bytes(safe)).toBeLessThanOrEqual(255);
  });
});

describe("readDocumentFile", () => {
  const native = writeNativeDocument(createDocument());
  const markdown = markdownText({ ...createDocument(), fileName: "Kept" });

  it.each([
    { name: "native", file: "notes.JSON", text: native, expected: "notes" },
    { name: "native file with a Markdown text", file: "notes.nloom", text: markdown, error: SyntaxError },
    { name: "Markdown in capitals", file: "Export.MD", text: markdown, expected: "Kept" },
    { name: "Markdown chosen under another name", file: "a.b.md", text: markdown, expected: "Kept" },
    { name: "OPML", file: "outline.opml", text: '<?xml version="1.0"?><opml/>', error: SyntaxError },
    { name: "blank map name", file: "plan.v2.nloom", text: native.replace('"fileName": ""', '"fileName": "  "'), expected: "plan.v2" },
    { name: "missing map name", file: "x.json", text: '{"nodes": {}}', expected: "x" },
  ])("reads a $name file", ({ file, text, expected, error }) => {
    if (error) expect(() => readDocumentFile(file, text)).toThrow(error);
    else expect(readDocumentFile(file, text)?.fileName).toBe(expected);
  });

  it.each([
    { file: "deep.nloom", text: `{"nodes": {}, "x": ${"[".repeat(200)}${"]".repeat(200)}}`, reason: "values nested more than 128 levels deep" },
    { file: "notes.md", text: "# Notes", reason: "no front matter between two --- lines" },
  ])("names $file and the reason when it is refused", ({ file, text, reason }) => {
    let failure: unknown;
    try {
      readDocumentFile(file, text);
    } catch (error) {
      failure = error;
    }
    expect(failure).toBeInstanceOf(InvalidFileError);
    expect(failure).toMatchObject({ message: "Invalid file", fileName: file, reason });
    expect((failure as InvalidFileError).detail).toBe(`Invalid file "${file}": ${reason}`);
  });

  it("ignores an empty file", () => {
    expect(readDocumentFile("empty.nloom", "")).toBeNull();
  });
});

// Theme presets and rainbow palettes applied through the command table with the real tables.
import { describe, expect, it } from "vitest";
import { argbToCss } from "../../core/model";
import { styleEditor } from "../../workspace/styleTestKit";
import { rainbowPalette } from "./rainbowPalettes";
import { themePreset } from "./themePresets";

const css = (c: number) => argbToCss(c);

describe("applyTheme", () => {
  it("colours ten main branches in turn, wrapping after eight, and sets the background in one commit", () => {
    const { editor, branches, node, doc, live } = styleEditor(10, 2);
    editor.run("updateAllNodes", { textColor: 4294967295 });
    const depth = live().undoStack.length;
    editor.run("applyTheme", themePreset("ocean")!);
    const expected = ["#00b4d8", "#0096c7", "#48cae4", "#90e0ef", "#023e8a", "#0077b6", "#00b4d8", "#48cae4", "#00b4d8", "#0096c7"];
    expect(branches.map((id) => css(node(id).color))).toEqual(expected);
    // Every descendant takes its main branch's colour.
    for (const [i, id] of branches.entries()) {
      const child = node(id).childIds[0];
      expect([css(node(child).color), css(node(node(child).childIds[0]).color)]).toEqual([expected[i], expected[i]]);
    }
    expect(css(node("root").color)).toBe("#0077b6");
    expect([doc().themePresetId, doc().bgMode, doc().bgColor]).toEqual(["ocean", "color", "#f0f8ff"]);
    expect(node(branches[0]).textColor).toBe(4294967295);
    expect(live().undoStack).toHaveLength(depth + 1);
    editor.run("undo");
    expect([doc().themePresetId, css(node("root").color)]).toEqual([undefined, "#007aff"]);
  });

  it("leaves floating topics, the rainbow choice and the picture alone", () => {
    const { editor, branches, node, doc } = styleEditor(2, 0);
    editor.run("updateFile", { rainbowVariant: "rainbow3", bgImageData: "data:image/png;base64,AA" });
    // Detaching a branch makes it a floating topic.
    editor.store.update((s) => {
      const d = s.live.document;
      const root = { ...d.nodes.root, childIds: [branches[0]] };
      const floating = { ...d.nodes[branches[1]], parentId: null, color: 4278190080 };
      return { ...s, live: { ...s.live, document: { ...d, nodes: { ...d.nodes, root, [branches[1]]: floating } } } };
    });
    editor.run("applyTheme", themePreset("sunset")!);
    expect(node(branches[1]).color).toBe(4278190080);
    expect(css(node(branches[0]).color)).toBe("#f4a261");
    expect([doc().rainbowVariant, doc().bgImageData]).toEqual(["rainbow3", "data:image/png;base64,AA"]);
  });

  it("keeps the records of topics whose colour does not change", () => {
    const { editor, branches, node } = styleEditor(3, 0);
    editor.run("applyTheme", themePreset("forest")!);
    const before = node(branches[2]);
    editor.run("applyTheme", themePreset("forest")!);
    expect(node(branches[2])).toBe(before);
  });
});

describe("applyRainbow", () => {
  it("colours the main branches, not the root, and 'none' afterwards changes no colour", () => {
    const { editor, branches, node, doc } = styleEditor(9, 1);
    editor.run("applyRainbow", rainbowPalette("rainbow2")!);
    const colours = branches.map((id) => css(node(id).color));
    expect(colours).toEqual(["#e63946", "#f77f00", "#fcbf49", "#2a9d8f", "#264653", "#6a4c93", "#c9184a", "#ff6d00", "#e63946"]);
    expect(css(node(node(branches[3]).childIds[0]).color)).toBe("#2a9d8f");
    expect(css(node("root").color)).toBe("#007aff");
    editor.run("applyRainbow", "none");
    expect(branches.map((id) => css(node(id).color))).toEqual(colours);
    expect(doc().rainbowVariant).toBe("none");
  });
});

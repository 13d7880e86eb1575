// The interface's style tables against the product's tables, where the same colour is written
// twice (as #RRGGBB and as the stored integer), the two must agree.
import { describe, expect, it } from "vitest";
import { argbToCss } from "../../core/model";
import { backgroundColors, backgroundGradients } from "./backgrounds";
import { emojiCategories, emojiSequences } from "./emojiCategories";
import { rainbowPalettes } from "./rainbowPalettes";
import { themePresets } from "./themePresets";
import { branchPalette, fontList } from "./topicStyles";

const hexes = (text: string) => text.split(" ").map((h) => h.toLowerCase());

describe("theme presets", () => {
  it.each([
    { id: "default", name: "Default", ja: "標準", root: "#007aff", bg: "#fafafa", branches: "#FF6B6B #4ECDC4 #45B7D1 #96CEB4 #FFD93D #B19CD9 #6BCB77 #FF8C42" },
    { id: "ocean", name: "Ocean", ja: "オーシャン", root: "#0077b6", bg: "#f0f8ff", branches: "#00B4D8 #0096C7 #48CAE4 #90E0EF #023E8A #0077B6 #00B4D8 #48CAE4" },
    { id: "forest", name: "Forest", ja: "フォレスト", root: "#2d6a4f", bg: "#f5faf5", branches: "#40916C #52B788 #74C69D #95D5B2 #1B4332 #2D6A4F #40916C #52B788" },
    { id: "sunset", name: "Sunset", ja: "サンセット", root: "#e76f51", bg: "#fff8f0", branches: "#F4A261 #E9C46A #2A9D8F #264653 #E76F51 #F4A261 #E9C46A #2A9D8F" },
    { id: "monochrome", name: "Mono", ja: "モノクロ", root: "#333333", bg: "#ffffff", branches: "#555555 #777777 #999999 #AAAAAA #444444 #666666 #888888 #BBBBBB" },
  ])("$id", ({ id, name, ja, root, bg, branches }) => {
    const preset = themePresets.find((p) => p.id === id)!;
    expect({ name: preset.name, ja: preset.nameJa, root: argbToCss(preset.rootColor), bg: preset.bgColor }).toEqual({ name, ja, root, bg });
    expect(preset.branchColors.map(argbToCss)).toEqual(hexes(branches));
    // Every stored colour is opaque: the alpha byte is FF.
    for (const c of [preset.rootColor, ...preset.branchColors]) expect(Math.floor(c / 2 ** 24)).toBe(0xff);
  });

  it("keeps the table order and the branch palette equal to the default preset's colours", () => {
    expect(themePresets.map((p) => p.id)).toEqual(["default", "ocean", "forest", "sunset", "monochrome"]);
    expect(branchPalette).toEqual(themePresets[0].branchColors);
  });
});

describe("rainbow palettes", () => {
  it.each([
    { id: "rainbow1", colors: "#FF6B6B #FFA94D #FFD93D #69DB7C #4ECDC4 #45B7D1 #7C5CBF #FF85A1" },
    { id: "rainbow2", colors: "#E63946 #F77F00 #FCBF49 #2A9D8F #264653 #6A4C93 #C9184A #FF6D00" },
    { id: "rainbow3", colors: "#72B7F2 #89C2D9 #A3D5FF #B5E8B5 #D4A5E5 #FFC8DD #FFAFCC #BDE0FE" },
    { id: "rainbow4", colors: "#CDB4DB #FFC8DD #FFAFCC #BDE0FE #A2D2FF #A8DADC #F1FAEE #E9C46A" },
  ])("$id", ({ id, colors }) => {
    const palette = rainbowPalettes.find((p) => p.id === id)!;
    expect(palette.colors.map(argbToCss)).toEqual(hexes(colors));
    for (const c of palette.colors) expect(Math.floor(c / 2 ** 24)).toBe(0xff);
  });
});

describe("emoji categories", () => {
  it("builds each category from its sequences, repeats dropped, in display order", () => {
    expect(emojiCategories.map((c) => [c.id, c.emojis.length])).toEqual([
      ["all", 349], ["cuteAnimals", 72], ["cuteLifestyle", 40], ["workStudy", 24], ["techTools", 24],
      ["statusMarks", 24], ["natureMood", 24], ["goalAction", 24], ["timeSchedule", 24],
    ]);
    for (const c of emojiCategories) expect(new Set(c.emojis).size).toBe(c.emojis.length);
  });

  it("keeps the lists as given and turns sequences into their code points", () => {
    expect([emojiSequences.general.length, emojiSequences.cuteAnimals.length, emojiSequences.cuteLifestyle.length]).toEqual([256, 80, 40]);
    const all = emojiCategories[0].emojis;
    expect(all.slice(0, 3)).toEqual(["💡", "⭐", "❤\uFE0F"]);
    // The first cute animal follows the general list's 220 distinct emojis.
    expect(all.indexOf("🐶")).toBe(new Set(emojiSequences.general).size);
  });
});

it("background, gradient and font tables hold their entries in order", () => {
  expect(backgroundColors).toHaveLength(20);
  expect([backgroundColors[0], backgroundColors[19]]).toEqual(["#fafafa", "#2a2a2c"]);
  expect(backgroundGradients.map((g) => g.label)).toEqual([
    "Sky", "Sunset", "Forest", "Lavender", "Peach", "Ocean", "Rose", "Mint", "Cream", "Aurora", "Berry", "Coral", "Night",
    "Dark Purple", "Dark Ocean", "Charcoal",
  ]);
  expect(backgroundGradients[9].value).toBe("linear-gradient(135deg, #e8eaf6 0%, #c5cae9 33%, #b2dfdb 66%, #c8e6c9 100%)");
  expect(fontList[0]).toBe("default");
  expect(fontList).toHaveLength(12);
});

// The five theme presets, in the order the theme tab shows their cards.
import type { ThemePreset } from "../../core/operations";

export const themePresets: readonly ThemePreset[] = [
  {
    id: "default", name: "Default", nameJa: "標準", rootColor: 4278221567, bgColor: "#fafafa",
    branchColors: [4294929259, 4283354564, 4282759121, 4288073396, 4294957373, 4289830105, 4285254519, 4294937666],
  },
  {
    id: "ocean", name: "Ocean", nameJa: "オーシャン", rootColor: 4278220726, bgColor: "#f0f8ff",
    branchColors: [4278236376, 4278228679, 4282960612, 4287684847, 4278337162, 4278220726, 4278236376, 4282960612],
  },
  {
    id: "forest", name: "Forest", nameJa: "フォレスト", rootColor: 4281166415, bgColor: "#f5faf5",
    branchColors: [4282421612, 4283611016, 4285843101, 4288009650, 4279976754, 4281166415, 4282421612, 4283611016],
  },
  {
    id: "sunset", name: "Sunset", nameJa: "サンセット", rootColor: 4293357393, bgColor: "#fff8f0",
    branchColors: [4294222433, 4293510250, 4280982927, 4280698451, 4293357393, 4294222433, 4293510250, 4280982927],
  },
  {
    id: "monochrome", name: "Mono", nameJa: "モノクロ", rootColor: 4281545523, bgColor: "#ffffff",
    branchColors: [4283782485, 4286019447, 4288256409, 4289374890, 4282664004, 4284900966, 4287137928, 4290493371],
  },
];

/** The preset with this id, or undefined: an unknown id applies nothing. */
export function themePreset(id: string): ThemePreset | undefined {
  return themePresets.find((p) => p.id === id);
}

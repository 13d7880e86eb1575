// The four rainbow palettes, in the order the theme tab lists them after "None".
import type { RainbowPalette } from "../../core/operations";

export const rainbowPalettes: readonly RainbowPalette[] = [
  { id: "rainbow1", colors: [4294929259, 4294945101, 4294957373, 4285127548, 4283354564, 4282759121, 4286340287, 4294935969] },
  { id: "rainbow2", colors: [4293278022, 4294409984, 4294754121, 4280982927, 4280698451, 4285156499, 4291369034, 4294929664] },
  { id: "rainbow3", colors: [4285708274, 4287218393, 4288927231, 4290111669, 4292126181, 4294953181, 4294946764, 4290633982] },
  { id: "rainbow4", colors: [4291671259, 4294953181, 4294946764, 4290633982, 4288860927, 4289256156, 4294048494, 4293510250] },
];

/** The palette with this id, or undefined: an unknown id applies nothing. */
export function rainbowPalette(id: string): RainbowPalette | undefined {
  return rainbowPalettes.find((p) => p.id === id);
}

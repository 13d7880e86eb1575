// The node style tab's choices: fonts, shapes, the branch palette and the text colours.
import type { ArgbColor } from "../../core/model";

/** "default" means the interface font and is shown as "Default"; every other entry is a family name. */
export const fontList: readonly string[] = [
  "default", "Arial", "Helvetica", "Times New Roman", "Georgia", "Courier New", "Verdana", "Tahoma", "Trebuchet MS",
  "Noto Sans", "Noto Serif", "SF Pro Text",
];

export const topicShapes = ["rounded-rectangle", "rectangle", "ellipse"] as const;

export const branchPalette: readonly ArgbColor[] = [
  4294929259, 4283354564, 4282759121, 4288073396, 4294957373, 4289830105, 4285254519, 4294937666,
];

/** Black, white, then the branch palette. */
export const textColors: readonly ArgbColor[] = [4278190080, 4294967295, ...branchPalette];

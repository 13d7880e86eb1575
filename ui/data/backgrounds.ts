// The background tab's choices: solid colour swatches, gradient swatches (label as hover title,
// value stored as the map's `bgColor`) and the picture fits.
import type { BgImageFit } from "../../core/model";

export const backgroundColors: readonly string[] = [
  "#fafafa", "#f5f5f7", "#ffffff", "#f0f0f2", "#f0f8ff", "#f5faf5", "#fff8f0", "#fff0f5", "#fdf6e3", "#f5f0ff",
  "#e8f5e9", "#e3f2fd", "#fce4ec", "#fff3e0", "#f3e5f5", "#e0f2f1", "#1a1a2e", "#0d0d0d", "#1c1c1e", "#2a2a2c",
];

export const backgroundGradients: readonly { readonly label: string; readonly value: string }[] = [
  { label: "Sky", value: "linear-gradient(135deg, #e0f7fa 0%, #80deea 100%)" },
  { label: "Sunset", value: "linear-gradient(135deg, #fce4ec 0%, #f8bbd0 50%, #ffccbc 100%)" },
  { label: "Forest", value: "linear-gradient(135deg, #e8f5e9 0%, #c8e6c9 50%, #a5d6a7 100%)" },
  { label: "Lavender", value: "linear-gradient(135deg, #ede7f6 0%, #d1c4e9 50%, #b39ddb 100%)" },
  { label: "Peach", value: "linear-gradient(135deg, #fff3e0 0%, #ffe0b2 50%, #ffcc80 100%)" },
  { label: "Ocean", value: "linear-gradient(135deg, #e3f2fd 0%, #90caf9 50%, #64b5f6 100%)" },
  { label: "Rose", value: "linear-gradient(135deg, #fce4ec 0%, #f48fb1 100%)" },
  { label: "Mint", value: "linear-gradient(135deg, #e0f2f1 0%, #80cbc4 100%)" },
  { label: "Cream", value: "linear-gradient(135deg, #fffde7 0%, #fff9c4 50%, #fff176 100%)" },
  { label: "Aurora", value: "linear-gradient(135deg, #e8eaf6 0%, #c5cae9 33%, #b2dfdb 66%, #c8e6c9 100%)" },
  { label: "Berry", value: "linear-gradient(135deg, #f3e5f5 0%, #ce93d8 50%, #ab47bc 100%)" },
  { label: "Coral", value: "linear-gradient(135deg, #fbe9e7 0%, #ffab91 50%, #ff8a65 100%)" },
  { label: "Night", value: "linear-gradient(135deg, #1a1a2e 0%, #16213e 50%, #0f3460 100%)" },
  { label: "Dark Purple", value: "linear-gradient(135deg, #1a0a2e 0%, #2d1b69 50%, #4a148c 100%)" },
  { label: "Dark Ocean", value: "linear-gradient(135deg, #0d1b2a 0%, #1b2838 50%, #1a3a4a 100%)" },
  { label: "Charcoal", value: "linear-gradient(135deg, #212121 0%, #424242 50%, #303030 100%)" },
];

export const pictureFits: readonly BgImageFit[] = ["cover", "contain", "fill"];

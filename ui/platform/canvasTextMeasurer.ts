import type { TextMeasurer } from "../../core/metrics";

/** Text widths from one reused 2D drawing context; undefined when the page offers none. */
export function canvasTextMeasurer(): TextMeasurer | null {
  const context = document.createElement("canvas").getContext("2d");
  if (!context) return null;
  let lastFont = "";
  return {
    measure(text, font) {
      if (font !== lastFont) {
        context.font = font;
        lastFont = font;
      }
      return context.measureText(text).width;
    },
  };
}

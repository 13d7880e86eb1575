// Topic box sizes. The platform's text measurement is reached through `TextMeasurer`; without
// one, a line is estimated at 0.6 × the font size per UTF-16 code unit.
import { isPresent } from "./access";
import { createLookMemo, type LookMemo } from "./lookMemo";
import type { MapDocument, MapNode } from "./model";

/** A topic's box in canvas units. */
export interface NodeSize {
  w: number;
  h: number;
}

/** The platform's text measurement: the width of one line drawn in a CSS font shorthand. */
export interface TextMeasurer {
  /** Width in pixels of `text` in `font` ("14px Verdana, Geneva, sans-serif"), or undefined when
   * no measurement is available for this call. */
  measure(text: string, font: string): number | undefined;
}

/** The font families the pickers offer, in their order. */
export const FONT_FAMILIES = [
  "default",
  "Arial",
  "Helvetica",
  "Times New Roman",
  "Georgia",
  "Courier New",
  "Verdana",
  "Tahoma",
  "Trebuchet MS",
  "Noto Sans",
  "Noto Serif",
  "SF Pro Text",
] as const;

const STACKS: Record<string, string> = {
  Arial: 'Arial, "Helvetica Neue", Helvetica, sans-serif',
  Helvetica: "Helvetica, Arial, sans-serif",
  "Times New Roman": '"Times New Roman", Times, serif',
  Georgia: 'Georgia, "Times New Roman", serif',
  "Courier New": '"Courier New", Courier, monospace',
  Verdana: "Verdana, Geneva, sans-serif",
  Tahoma: 'Tahoma, "Segoe UI", sans-serif',
  "Trebuchet MS": '"Trebuchet MS", Tahoma, sans-serif',
  "Noto Sans": '"Noto Sans", "Hiragino Kaku Gothic ProN", "Yu Gothic", Meiryo, sans-serif',
  "Noto Serif": '"Noto Serif", "Noto Serif JP", "Hiragino Mincho ProN", "Yu Mincho", serif',
  "SF Pro Text": '"SF Pro Text", "SF Pro Display", "Helvetica Neue", Arial, sans-serif',
};

/** The stack that measures "default" topics; drawing uses the interface font for them instead. */
export const MEASURE_FALLBACK_STACK = STACKS["SF Pro Text"];

/**
 * The CSS font-family list for a family name, or undefined for "default", "" and no name. A name
 * outside the list becomes `"Name", sans-serif`.
 */
export function fontStack(family: string | null | undefined): string | undefined {
  if (typeof family !== "string" || family === "" || family === "default") return undefined;
  if (Object.hasOwn(STACKS, family)) return STACKS[family];
  // Quotes and backslashes inside the name are escaped, or the whole font text would be
  // rejected and the line measured in whatever font came before.
  return `"${family.replace(/[\\"]/g, "\\$&").replace(/[\n\r\f]/g, " ")}", sans-serif`;
}

/**
 * Wraps a measurer with a bounded cache of widths by font and text, so that a layout re-run after
 * each edit does not ask the platform again for unchanged topics. Unavailable answers are not kept.
 */
export function cachedMeasurer(measurer: TextMeasurer, capacity = 50_000): TextMeasurer {
  // Widths by font, then by text: the titles are the same string objects from one run to the
  // next, so their hashes are already known and no key has to be built.
  let byFont = new Map<string, Map<string, number>>();
  let size = 0;
  return {
    measure(text, font) {
      let widths = byFont.get(font);
      const hit = widths?.get(text);
      if (hit !== undefined) return hit;
      const width = measurer.measure(text, font);
      if (width === undefined || !Number.isFinite(width)) return undefined;
      if (size >= capacity) {
        byFont = new Map();
        widths = undefined;
        size = 0;
      }
      if (!widths) byFont.set(font, (widths = new Map()));
      widths.set(text, width);
      size++;
      return width;
    },
  };
}

/**
 * Width of one line in `size` px of `family`: the platform's measurement, or code units × size ×
 * 0.6 when there is none ("New Topic" at 14 gives 75.6).
 */
export function measureText(
  line: string,
  size: number,
  family: string | null | undefined,
  measurer: TextMeasurer | null | undefined,
): number {
  if (measurer) {
    let width: number | undefined;
    try {
      width = measurer.measure(line, cssFont(size, family));
    } catch {
      width = undefined;
    }
    if (width !== undefined && Number.isFinite(width)) return width;
  }
  return line.length * size * 0.6;
}

const fonts = new Map<string, Map<number, string>>();

// The CSS font text for a size and family, built once per pair.
function cssFont(size: number, family: string | null | undefined): string {
  const name = family ?? "";
  let bySize = fonts.get(name);
  if (!bySize) {
    if (fonts.size > 200) fonts.clear();
    fonts.set(name, (bySize = new Map()));
  }
  let font = bySize.get(size);
  if (font === undefined) bySize.set(size, (font = `${size}px ${fontStack(family) ?? MEASURE_FALLBACK_STACK}`));
  return font;
}

/** The box of a topic as the size table holds it (the icon widens it by 22); null measures by estimate. */
export function measureNode(doc: MapDocument, node: MapNode, measurer: TextMeasurer | null | undefined): NodeSize {
  return nodeSize(node, node.id === doc.rootId, true, measurer);
}

/** The box that layout spaces topics by: the same formula without the icon allowance. */
export function layoutNodeSize(doc: MapDocument, node: MapNode, measurer: TextMeasurer | null | undefined): NodeSize {
  return nodeSize(node, node.id === doc.rootId, false, measurer);
}

/** The size formula; `withIcon` adds the icon allowance. Missing or broken fields take defaults. */
export function nodeSize(node: MapNode, isRoot: boolean, withIcon: boolean, measurer: TextMeasurer | null | undefined): NodeSize {
  const size = { w: 0, h: 0 };
  sizeInto(node, isRoot, withIcon, measurer, size);
  return size;
}

/**
 * The size formula writing into `out`, so that a layout run of thousands of topics fills one
 * record over and over instead of allocating one per topic.
 */
function sizeInto(node: MapNode, isRoot: boolean, withIcon: boolean, measurer: TextMeasurer | null | undefined, out: NodeSize): void {
  const f = positive(node.fontSize) ?? (isRoot ? 16 : 14);
  const family = typeof node.fontFamily === "string" ? node.fontFamily : "default";
  const text = typeof node.text === "string" ? node.text : "";
  let widest = 0;
  let lineCount = 1;
  if (text.indexOf("\n") < 0) {
    widest = measureText(text, f, family, measurer); // most titles are one line: no split
  } else {
    const lines = text.split("\n");
    lineCount = lines.length;
    for (const line of lines) {
      const width = measureText(line, f, family, measurer);
      if (width > widest) widest = width;
    }
  }
  const min = isRoot ? 100 : 70;
  let w = clamp(widest + (isRoot ? 40 : 28), min, 320);
  if (withIcon && isPresent(node.icon)) w = clamp(w + 22, min, 320);
  let h = Math.round(1.35 * f) * lineCount + (isRoot ? 16 : 12);
  if (isPresent(node.subtitle)) h += f - 2 + 6;
  if (isPresent(node.link)) h += 20;
  if (isPresent(node.note)) h += 40;
  if (isPresent(node.imageData)) {
    const iw = Math.min(positive(node.imageWidth) ?? 200, 200);
    const ih = Math.min(positive(node.imageHeight) ?? 150, 200);
    w = Math.max(w, iw + 20);
    h += ih + 10;
  }
  out.w = w;
  out.h = h;
}

/**
 * Writes the layout size (no icon allowance) of each topic into `widths` and `heights` at its
 * index; index 0 is measured as the root.
 */
export function layoutSizesInto(
  nodes: readonly MapNode[],
  measurer: TextMeasurer | null | undefined,
  widths: Float64Array,
  heights: Float64Array,
): void {
  if (nodes.length === 0) return;
  const size = { w: 0, h: 0 };
  sizeInto(nodes[0], true, false, measurer, size);
  widths[0] = size.w;
  heights[0] = size.h;
  // Every other topic's size is memoised on its look, per measurer: a layout run after one edit
  // measures only the topics whose look changed, not the thousands that merely moved.
  const memo = sizeMemo(measurer);
  for (let i = 1; i < nodes.length; i++) {
    const known = memoSize(memo, nodes[i], measurer);
    widths[i] = known.w;
    heights[i] = known.h;
  }
}

/**
 * The layout size of one topic, found as `layoutSizesInto` finds it: the root measured afresh,
 * any other topic through the memo. The answer must not be changed.
 */
export function layoutSizeOf(node: MapNode, isRoot: boolean, measurer: TextMeasurer | null | undefined): NodeSize {
  return isRoot ? nodeSize(node, true, false, measurer) : memoSize(sizeMemo(measurer), node, measurer);
}

/**
 * Measures the given topics into the memo that layout reads (`layoutSizesInto`), skipping those
 * it holds already. A map that comes back as stored, without a layout run, is measured this way in
 * slices while nobody waits, instead of all at once by its first edit.
 */
export function primeLayoutSizes(nodes: readonly MapNode[], measurer: TextMeasurer | null | undefined): void {
  const memo = sizeMemo(measurer);
  for (const node of nodes) memoSize(memo, node, measurer);
}

/** The memo of topic sizes for one measurer. */
function sizeMemo(measurer: TextMeasurer | null | undefined): LookMemo<NodeSize> {
  const measurerKey = measurer ?? ESTIMATE;
  let memo = layoutSizes.get(measurerKey);
  if (memo === undefined) layoutSizes.set(measurerKey, (memo = createLookMemo()));
  return memo;
}

/** A (non-root) topic's size from the memo, measured and kept there when it is not known yet. */
function memoSize(memo: LookMemo<NodeSize>, node: MapNode, measurer: TextMeasurer | null | undefined): NodeSize {
  let known = memo.get(node);
  if (known === undefined) {
    known = { w: 0, h: 0 };
    sizeInto(node, false, false, measurer, known);
    memo.set(node, known);
  }
  return known;
}

/** Stands for "no measurer" (the code-unit estimate) as a key of `layoutSizes`. */
const ESTIMATE = {};
const layoutSizes = new WeakMap<object, LookMemo<NodeSize>>();

// Sizes from files may be anything; only a positive finite number counts as set.
function positive(value: unknown): number | undefined {
  return typeof value === "number" && value > 0 && Number.isFinite(value) ? value : undefined;
}

function clamp(value: number, min: number, max: number): number {
  return value < min ? min : value > max ? max : value;
}

// Colouring a whole map: theme presets (root colour, branch colours and background) and rainbow
// palettes (branch colours only). The tables themselves are data of the interface; these
// operations take the chosen entry.
import { childIdsOf, getNode } from "../access";
import type { ArgbColor, MapDocument, RainbowVariant } from "../model";
import { replacing, withNodes, type Edit, type EditView } from "./edit";

export interface ThemePreset {
  readonly id: string;
  readonly name: string;
  /** The card label shown with a Japanese locale. */
  readonly nameJa: string;
  readonly rootColor: ArgbColor;
  /** A CSS colour text stored as the map's `bgColor`. */
  readonly bgColor: string;
  /** Eight colours, taken in turn by the root's children. */
  readonly branchColors: readonly ArgbColor[];
}

export interface RainbowPalette {
  readonly id: Exclude<RainbowVariant, "none">;
  readonly colors: readonly ArgbColor[];
}

/**
 * The colour each topic of the root's tree takes: the child of the root at index i and every topic
 * below it get `colors[i mod length]`. A topic reached twice (a damaged file) keeps the colour of
 * the later branch, as if the branches were painted one after the other; the root is never
 * painted by this walk.
 */
export function branchColouring(doc: MapDocument, colors: readonly ArgbColor[]): Map<string, ArgbColor> {
  const out = new Map<string, ArgbColor>();
  const root = getNode(doc, doc.rootId);
  if (!root || colors.length === 0) return out;
  childIdsOf(root).forEach((childId, i) => {
    const color = colors[i % colors.length];
    const seen = new Set<string>([doc.rootId]);
    const stack = [childId];
    while (stack.length > 0) {
      const id = stack.pop() as string;
      if (seen.has(id)) continue;
      seen.add(id);
      const node = getNode(doc, id);
      if (!node) continue;
      out.set(id, color);
      const children = childIdsOf(node);
      for (let k = children.length - 1; k >= 0; k--) stack.push(children[k]);
    }
  });
  return out;
}

/** The document with the given topic colours; topics whose colour is already right keep their record. */
function recoloured(doc: MapDocument, colours: ReadonlyMap<string, ArgbColor>): { document: MapDocument; changed: string[] } {
  const changed = [];
  for (const [id, color] of colours) {
    const node = getNode(doc, id);
    if (node && node.color !== color) changed.push({ ...node, color });
  }
  return { document: changed.length > 0 ? withNodes(doc, changed) : doc, changed: changed.map((n) => n.id) };
}

/**
 * Applies a theme preset: the root takes `rootColor`, each main branch its branch colour, and the
 * map records the preset and its background colour in colour mode. Text colours, floating topics,
 * the rainbow choice, the background picture and the layout stay as they are. No new layout:
 * colours do not change sizes.
 */
export function applyTheme(view: EditView, preset: ThemePreset): Edit {
  const doc = view.document;
  const colours = branchColouring(doc, preset.branchColors);
  if (getNode(doc, doc.rootId)) colours.set(doc.rootId, preset.rootColor);
  const { document, changed } = recoloured(doc, colours);
  return {
    document: { ...document, themePresetId: preset.id, bgColor: preset.bgColor, bgMode: "color" },
    derivation: replacing(doc, changed),
  };
}

/**
 * Applies a rainbow palette to the main branches (the root keeps its colour), or with "none" only
 * records that no palette is chosen, leaving every colour as it is.
 */
export function applyRainbow(view: EditView, palette: RainbowPalette | "none"): Edit {
  const doc = view.document;
  if (palette === "none") return { document: { ...doc, rainbowVariant: "none" }, derivation: replacing(doc, []) };
  const { document, changed } = recoloured(doc, branchColouring(doc, palette.colors));
  return { document: { ...document, rainbowVariant: palette.id }, derivation: replacing(doc, changed) };
}

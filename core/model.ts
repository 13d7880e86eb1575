// The mind-map document: its records, their defaults, and the small helpers every other module
// of the core builds on.
//
// Unknown members. A document read from a file may carry members this model does not list (a
// file written by a later version). The record types below do not declare them, so code cannot
// reach them by accident, but every operation copies records with object spread
// (`{ ...node, text }`), which keeps them, and the writer serialises every own member. Never
// rebuild a record field by field.
//
// Broken documents. Files are trusted beyond `nodes`, so a topic may lack fields, a `childIds`
// list may form a cycle or name a topic twice. The accessors `getNode`, `childIdsOf` and
// `parentIdOf` read such documents without throwing, and every walk visits each topic at most once.

/** A colour as the unsigned 32-bit integer 0xAARRGGBB held as a plain number. */
export type ArgbColor = number;

/** Centre of a topic's box in canvas units, x to the right and y downward. */
export interface NodePosition {
  dx: number;
  dy: number;
}

/** Shapes a topic is drawn with; any other stored value draws as "rounded-rectangle". */
export type NodeShape = "rounded-rectangle" | "rectangle" | "ellipse";

export interface MapNode {
  id: string;
  /** Title; "\n" separates lines. */
  text: string;
  /** Border colour and the colour of the edges to its children. */
  color: ArgbColor;
  position: NodePosition;
  /** null for the root and for floating topics. */
  parentId: string | null;
  childIds: string[];
  isCollapsed?: boolean;
  textColor?: ArgbColor;
  /** Absent or 0: 14 (16 for the root when measuring). */
  fontSize?: number;
  /** "default" or a name from `FONT_FAMILIES`; other names are kept. Absent: "default". */
  fontFamily?: string;
  /** Absent: 1.5. */
  borderWidth?: number;
  /** Only an explicit false removes the shadow. */
  hasShadow?: boolean;
  /** Absent or unknown: drawn as "rounded-rectangle". */
  shape?: NodeShape | string;
  icon?: string | null;
  link?: string | null;
  subtitle?: string | null;
  note?: string | null;
  /** A picture as a data URL; null once removed. */
  imageData?: string | null;
  /** Absent: 200 for sizing. */
  imageWidth?: number;
  /** Absent: 150 for sizing. */
  imageHeight?: number;
}

export interface Relationship {
  id: string;
  fromId: string;
  toId: string;
  /** Absent: `RELATIONSHIP_COLOR`. */
  color?: ArgbColor;
  /** Always null when created; nothing sets or draws it. */
  label: string | null;
}

export type BgMode = "none" | "color" | "image";
export type BgImageFit = "cover" | "contain" | "fill";
export type RainbowVariant = "none" | "rainbow1" | "rainbow2" | "rainbow3" | "rainbow4";

export interface MapDocument {
  version: number;
  /** The map's title; "" when untitled. */
  fileName: string;
  rootId: string;
  /** Layout id 0–4 (see `LAYOUT_KEYS`); files may hold anything. */
  layout: number;
  /** Edge style id 0–2 (see `EDGE_STYLE_KEYS`). */
  edgeStyle: number;
  lineWidth: number;
  nodeSpacingH: number;
  nodeSpacingV: number;
  /** Every topic by id, in the order the topics were added. */
  nodes: Record<string, MapNode>;
  /** Cross-links in creation order. */
  relationships: Relationship[];
  themePresetId?: string;
  /** Absent: "none". */
  bgMode?: BgMode;
  bgColor?: string;
  bgImageData?: string | null;
  /** Absent: "cover". */
  bgImageFit?: BgImageFit;
  /** Absent: 1. */
  bgImageOpacity?: number;
  /** Absent: "none". */
  rainbowVariant?: RainbowVariant;
  handDrawnStyle?: boolean;
  branchFreeLayout?: boolean;
  siblingAlignment?: boolean;
}

/** Layout keys by id; the keys are also the string-table keys of their names. */
export const LAYOUT_KEYS = ["leftToRight", "rightToLeft", "topToBottom", "bottomToTop", "radial"] as const;
export type LayoutKey = (typeof LAYOUT_KEYS)[number];

/** Edge style keys by id. */
export const EDGE_STYLE_KEYS = ["bezier", "straight", "orthogonal"] as const;
export type EdgeStyleKey = (typeof EDGE_STYLE_KEYS)[number];

export const DEFAULT_ROOT_COLOR: ArgbColor = 4278221567; // 0xFF007AFF
export const RELATIONSHIP_COLOR: ArgbColor = 4286340287; // 0xFF7C5CBF
export const ROOT_TEXT = "メインテーマ";
export const DEFAULT_LINE_WIDTH = 2.5;
export const DEFAULT_SPACING_H = 200;
export const DEFAULT_SPACING_V = 50;
export const DEFAULT_BORDER_WIDTH = 1.5;
export const DEFAULT_FONT_SIZE = 14;
export const ROOT_FONT_SIZE = 16;

/** The attributes every topic made by the editor starts with, after its own six fields. */
export const NEW_TOPIC_ATTRIBUTES = {
  isCollapsed: false,
  fontSize: DEFAULT_FONT_SIZE,
  fontFamily: "default",
  borderWidth: DEFAULT_BORDER_WIDTH,
  hasShadow: true,
} as const;

/** A new document holding only its root at (150, 300); not laid out. */
export function createDocument(
  rootColor: ArgbColor = DEFAULT_ROOT_COLOR,
  layout = 0,
  edgeStyle = 0,
): MapDocument {
  const root: MapNode = {
    id: "root",
    text: ROOT_TEXT,
    color: rootColor,
    position: { dx: 150, dy: 300 },
    parentId: null,
    childIds: [],
    isCollapsed: false,
    fontSize: ROOT_FONT_SIZE,
    fontFamily: "default",
    borderWidth: DEFAULT_BORDER_WIDTH,
    hasShadow: true,
  };
  return {
    version: 1,
    fileName: "",
    rootId: "root",
    layout,
    edgeStyle,
    lineWidth: DEFAULT_LINE_WIDTH,
    nodeSpacingH: DEFAULT_SPACING_H,
    nodeSpacingV: DEFAULT_SPACING_V,
    nodes: { root },
    relationships: [],
  };
}

/** CSS colour of an ARGB value with the alpha byte dropped: 4278221567 gives "#007aff". */
export function argbToCss(color: ArgbColor): string {
  const rgb = (Number(color) >>> 0) & 0xffffff;
  return "#" + rgb.toString(16).padStart(6, "0");
}

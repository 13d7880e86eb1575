// The picture exports' pure parts: the SVG drawing of a whole map, the raster size a scale gives
// (bounded by what the web view can draw), and the one-page PDF around a JPEG. Rendering and
// encoding belong to the platform.
import { argbToCss, type MapDocument, type MapNode } from "./model";
import type { NodeSize } from "./metrics";
import { escapeXml } from "./textFormats";

/** The size a topic missing from the size table is drawn at. */
const MISSING_SIZE: NodeSize = { w: 100, h: 30 };
const MARGIN = 40;
const DEFAULT_CROSS_LINK_COLOR = 4286340287;

/**
 * Characters XML 1.0 forbids (C0 controls other than tab, line feed and carriage return, lone
 * surrogates, U+FFFE and U+FFFF). A title holding one would make the whole drawing fail to load,
 * so they are left out of the text; everything else is written as it is.
 */
const XML_FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

function xmlText(text: string): string {
  return escapeXml(text.replace(XML_FORBIDDEN, ""));
}

/** The drawing's bounds in canvas units: the topics' boxes with a margin of 40 on every side. */
export interface SvgBounds {
  x: number;
  y: number;
  width: number;
  height: number;
}

function sizeOf(sizes: ReadonlyMap<string, NodeSize>, id: string): NodeSize {
  return sizes.get(id) ?? MISSING_SIZE;
}

/** The drawing's bounds; 100 × 100 at the origin for a map without topics. */
export function svgBounds(doc: MapDocument, sizes: ReadonlyMap<string, NodeSize>): SvgBounds {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const node of Object.values(doc.nodes)) {
    const { w: width, h: height } = sizeOf(sizes, node.id);
    const { dx, dy } = node.position;
    minX = Math.min(minX, dx - width / 2);
    minY = Math.min(minY, dy - height / 2);
    maxX = Math.max(maxX, dx + width / 2);
    maxY = Math.max(maxY, dy + height / 2);
  }
  if (minX === Infinity) return { x: 0, y: 0, width: 100, height: 100 };
  return { x: minX - MARGIN, y: minY - MARGIN, width: maxX - minX + 2 * MARGIN, height: maxY - minY + 2 * MARGIN };
}

// One arrowhead marker per cross-link colour, filled with that colour: the web view's raster
// path draws a "context-stroke" fill black, so the colour is written out instead.
function markerId(color: string): string {
  return "relArrow-" + color.slice(1);
}

/**
 * The SVG text of the whole map: every topic (hidden ones too) as a white rounded box with one
 * centred line of text, bezier edges in the parent's colour, dashed cross-links with arrowheads in
 * their own colour, on a light background. `buildMapSvg(doc, new Map())` draws every topic at
 * 100 × 30.
 */
export function buildMapSvg(doc: MapDocument, sizes: ReadonlyMap<string, NodeSize>): string {
  const nodes = doc.nodes;
  const topics = Object.values(nodes);
  if (topics.length === 0) return '<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"></svg>';
  const b = svgBounds(doc, sizes);
  const out: string[] = [];
  out.push(`<svg xmlns="http://www.w3.org/2000/svg" width="${b.width}" height="${b.height}" viewBox="${b.x} ${b.y} ${b.width} ${b.height}">`);

  const links = doc.relationships.filter((r) => Object.hasOwn(nodes, r.fromId) && Object.hasOwn(nodes, r.toId));
  const linkColor = (color: number | null | undefined) => argbToCss(color ?? DEFAULT_CROSS_LINK_COLOR);
  out.push("<defs>");
  for (const color of new Set(links.map((r) => linkColor(r.color)))) {
    out.push(
      `<marker id="${markerId(color)}" viewBox="0 0 10 10" refX="8.5" refY="5" markerWidth="6" markerHeight="6" orient="auto"><path d="M0 0 L10 5 L0 10 z" fill="${color}"/></marker>`,
    );
  }
  out.push("</defs>");
  out.push(`<rect x="${b.x}" y="${b.y}" width="${b.width}" height="${b.height}" fill="#fafafa"/>`);

  for (const parent of topics) {
    const { dx: x1, dy: y1 } = parent.position;
    for (const childId of parent.childIds) {
      if (!Object.hasOwn(nodes, childId)) continue;
      const { dx: x2, dy: y2 } = nodes[childId].position;
      const mx = (x1 + x2) / 2;
      out.push(`<path d="M${x1},${y1} C${mx},${y1} ${mx},${y2} ${x2},${y2}" stroke="${argbToCss(parent.color)}" stroke-width="${doc.lineWidth}" fill="none"/>`);
    }
  }
  const linkWidth = Math.max(1.5, doc.lineWidth - 0.5);
  for (const r of links) {
    const { dx: x1, dy: y1 } = nodes[r.fromId].position;
    const { dx: x2, dy: y2 } = nodes[r.toId].position;
    const color = linkColor(r.color);
    const d = `M${x1},${y1} Q${(x1 + x2) / 2},${(y1 + y2) / 2 - 20} ${x2},${y2}`;
    out.push(`<path d="${d}" stroke="${color}" stroke-width="${linkWidth}" stroke-dasharray="7 5" fill="none" marker-end="url(#${markerId(color)})"/>`);
  }
  for (const node of topics) out.push(topicBox(node, sizeOf(sizes, node.id)));
  out.push("</svg>");
  return out.join("");
}

function topicBox(node: MapNode, { w, h }: NodeSize): string {
  const { dx, dy } = node.position;
  const fontSize = node.fontSize || 14;
  const text = typeof node.text === "string" ? node.text : "";
  return (
    `<rect x="${dx - w / 2}" y="${dy - h / 2}" width="${w}" height="${h}" rx="18" fill="white" stroke="${argbToCss(node.color)}" stroke-width="1.5"/>` +
    `<text x="${dx}" y="${dy + 4}" text-anchor="middle" font-size="${fontSize}" font-family="SF Pro Text, sans-serif" fill="#1d1d1f">${xmlText(text)}</text>`
  );
}

/** The largest raster side the web view draws; beyond it a canvas gives no picture at all. */
export const MAX_RASTER_SIDE = 16_384;
/**
 * The most pixels one raster may hold. The engine's own area limit is 16,384²; a quarter of that
 * (a 512 MiB canvas) keeps the web process clear of running out of memory.
 */
export const MAX_RASTER_AREA = 16_384 * 16_384 / 4;

/** The pixel size of a raster and the scale it was drawn at. */
export interface RasterPlan {
  width: number;
  height: number;
  scale: number;
  /** True when the asked scale would have passed the raster limits and a smaller one is used. */
  scaledDown: boolean;
}

/**
 * The raster for a drawing of `width` × `height` units at scale `scale`: ceil(width × scale) ×
 * ceil(height × scale) pixels, each side at least 1. A raster that would pass 16,384 pixels a side
 * or the area limit is drawn at the largest scale that fits instead, and says so.
 * rasterPlan(180, 118, 3) is 540 × 354.
 */
export function rasterPlan(width: number, height: number, scale: number): RasterPlan {
  const fit = (s: number) => ({ width: Math.max(1, Math.ceil(width * s)), height: Math.max(1, Math.ceil(height * s)) });
  let size = fit(scale);
  if (size.width <= MAX_RASTER_SIDE && size.height <= MAX_RASTER_SIDE && size.width * size.height <= MAX_RASTER_AREA) {
    return { ...size, scale, scaledDown: false };
  }
  let s = Math.min(scale, MAX_RASTER_SIDE / width, MAX_RASTER_SIDE / height, Math.sqrt(MAX_RASTER_AREA / (width * height)));
  // Rounding up can still pass a limit by a pixel; step down until it fits.
  for (size = fit(s); size.width > MAX_RASTER_SIDE || size.height > MAX_RASTER_SIDE || size.width * size.height > MAX_RASTER_AREA; size = fit(s)) {
    s *= 0.999;
  }
  return { ...size, scale: s, scaledDown: true };
}

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));

/**
 * A one-page PDF showing the JPEG at one point per pixel: the page is max(1, round(width)) ×
 * max(1, round(height)) points and the picture fills it.
 */
export function buildPdf(jpeg: Uint8Array, width: number, height: number): Uint8Array {
  const c = Math.max(1, Math.round(width));
  const d = Math.max(1, Math.round(height));
  const content = `q\n${c} 0 0 ${d} 0 0 cm\n/Im0 Do\nQ\n`;
  const parts: Uint8Array[] = [];
  let length = 0;
  const write = (part: string | Uint8Array) => {
    const bytes = typeof part === "string" ? ascii(part) : part;
    parts.push(bytes);
    length += bytes.length;
  };
  const offsets: number[] = [];
  const object = (n: number, body: () => void) => {
    offsets[n] = length;
    write(`${n} 0 obj\n`);
    body();
  };
  write("%PDF-1.4\n");
  object(1, () => write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
  object(2, () => write("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"));
  object(3, () =>
    write(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${c} ${d}] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>\nendobj\n`),
  );
  object(4, () => {
    write(`<< /Type /XObject /Subtype /Image /Width ${c} /Height ${d} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.length} >>\nstream\n`);
    write(jpeg);
    write("\nendstream\nendobj\n");
  });
  object(5, () => write(`<< /Length ${content.length} >>\nstream\n${content}endstream\nendobj\n`));
  const xref = length;
  write("xref\n0 6\n0000000000 65535 f \n");
  for (let n = 1; n <= 5; n++) write(`${String(offsets[n]).padStart(10, "0")} 00000 n \n`);
  write(`trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const out = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

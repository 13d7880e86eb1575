import { memo } from "react";
import type { MapDocument } from "../core/model";
import { isPictureData } from "./TopicBox";

/**
 * The canvas colour from the document, or undefined for the theme's `bg`. Only a hex colour or a
 * linear gradient without url() is taken, so a map read from a file cannot make the page load
 * anything or inject other CSS.
 */
export function backgroundPaint(doc: Pick<MapDocument, "bgMode" | "bgColor">): string | undefined {
  if (doc.bgMode !== "color" || typeof doc.bgColor !== "string" || doc.bgColor === "") return undefined;
  const text = doc.bgColor.trim();
  if (/^#[0-9a-f]{3,8}$/i.test(text)) return text;
  if (/^linear-gradient\([^;{}]*\)$/i.test(text) && !/url\s*\(/i.test(text)) return text;
  return undefined;
}

const fits: Record<string, "cover" | "contain" | "fill"> = { cover: "cover", contain: "contain", fill: "fill" };

interface Props {
  bgMode: MapDocument["bgMode"];
  bgColor: string | undefined;
  bgImageData: string | null | undefined;
  bgImageFit: string | undefined;
  bgImageOpacity: number | undefined;
  showGrid: boolean;
}

/** The screen-fixed layers under the map: colour or gradient, grid, then the picture. */
function BackgroundView({ bgMode, bgColor, bgImageData, bgImageFit, bgImageOpacity, showGrid }: Props) {
  const paint = backgroundPaint({ bgMode, bgColor });
  const opacity = typeof bgImageOpacity === "number" && Number.isFinite(bgImageOpacity) ? bgImageOpacity : 1;
  return (
    <>
      <div className="canvas-bg" style={paint ? { background: paint } : undefined} />
      {showGrid && <div className="canvas-grid" />}
      {bgMode === "image" && isPictureData(bgImageData) && (
        <img
          className="canvas-bg-picture"
          src={bgImageData}
          alt=""
          draggable={false}
          style={{ objectFit: fits[bgImageFit ?? "cover"] ?? "cover", opacity }}
          onError={(e) => (e.currentTarget.style.display = "none")}
        />
      )}
    </>
  );
}

export const Background = memo(BackgroundView);

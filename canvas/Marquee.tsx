import type { Marquee as MarqueeState } from "../workspace/store";

/** The marquee rectangle in canvas units; its one-pixel border keeps its width at every zoom. */
export function Marquee({ marquee, zoom }: { marquee: MarqueeState; zoom: number }) {
  const { start, end } = marquee;
  return (
    <div
      className="marquee"
      style={{
        left: Math.min(start.x, end.x),
        top: Math.min(start.y, end.y),
        width: Math.abs(start.x - end.x),
        height: Math.abs(start.y - end.y),
        borderWidth: 1 / zoom,
      }}
    />
  );
}

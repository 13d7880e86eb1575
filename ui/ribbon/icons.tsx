// The ribbon's line pictures: 24 × 24 outlines drawn in the current text colour with round caps
// and no fill, and the 44 × 18 pictures of the layouts and edge styles.
import type { ReactNode } from "react";

const paths = {
  plusCircle: <><circle cx="12" cy="12" r="9" /><path d="M12 8v8M8 12h8" /></>,
  folder: <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
  save: <><path d="M5 3h11l5 5v11a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z" /><path d="M7 3v5h8V3M7 21v-7h10v7" /></>,
  saveAs: <><path d="M14 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-7" /><path d="M7 21v-7h10v7M7 3v5h5" /><path d="M19 9V2M16 5l3-3 3 3" /></>,
  scissors: <><circle cx="6" cy="6" r="3" /><circle cx="6" cy="18" r="3" /><path d="M20 4 8.1 15.9M14.5 14.5 20 20M8.1 8.1 12 12" /></>,
  copy: <><rect x="9" y="9" width="12" height="12" rx="2" /><path d="M5 15H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v1" /></>,
  clipboard: <><rect x="8" y="2" width="8" height="4" rx="1" /><path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2" /></>,
  addChild: <><rect x="3" y="3" width="7" height="7" rx="1.5" /><rect x="14" y="14" width="7" height="7" rx="1.5" /><path d="M6.5 10v7.5H14" /></>,
  addSibling: <><rect x="3" y="3" width="7" height="7" rx="1.5" /><rect x="3" y="14" width="7" height="7" rx="1.5" /><path d="M14 6.5h7M14 17.5h7" /></>,
  trash: <><path d="M3 6h18M8 6V4a1 1 0 0 1 1-1h6a1 1 0 0 1 1 1v2M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6" /><path d="M10 11v6M14 11v6" /></>,
  undo: <><path d="M9 14 4 9l5-5" /><path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" /></>,
  redo: <><path d="m15 14 5-5-5-5" /><path d="M20 9H9.5a5.5 5.5 0 0 0 0 11H13" /></>,
  findReplace: <><circle cx="10" cy="10" r="6" /><path d="m21 21-6.5-6.5M19 4v7M16 8l3 3 3-3" /></>,
  rename: <><path d="M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-6" /><path d="M17.5 3.5a2.1 2.1 0 0 1 3 3L12 15l-4 1 1-4z" /></>,
  image: <><rect x="3" y="3" width="18" height="18" rx="2" /><circle cx="8.5" cy="8.5" r="1.5" /><path d="m21 15-5-5L5 21" /></>,
  link: <><path d="M10 13a5 5 0 0 0 7.5.5l3-3a5 5 0 0 0-7-7l-1.7 1.7" /><path d="M14 11a5 5 0 0 0-7.5-.5l-3 3a5 5 0 0 0 7 7l1.7-1.7" /></>,
  sidebarLeft: <><rect x="3" y="3" width="18" height="18" rx="2" /><path d="M9 3v18" /></>,
  sidebarRight: <><rect x="3" y="3" width="18" height="18" rx="2" /><path d="M15 3v18" /></>,
  grid: <><rect x="3" y="3" width="18" height="18" rx="2" /><path d="M3 9h18M3 15h18M9 3v18M15 3v18" /></>,
  magnifier: <><circle cx="11" cy="11" r="7" /><path d="m21 21-4.5-4.5" /></>,
  cross: <path d="M18 6 6 18M6 6l12 12" />,
  minus: <path d="M5 12h14" />,
  plus: <path d="M12 5v14M5 12h14" />,
  export: <><path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" /><path d="M12 15V3M7 8l5-5 5 5" /></>,
  chevronDown: <path d="m6 9 6 6 6-6" />,
  chevronUp: <path d="m6 15 6-6 6 6" />,
  sun: <><circle cx="12" cy="12" r="4" /><path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" /></>,
  moon: <path d="M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z" />,
  gear: <><circle cx="12" cy="12" r="3" /><path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" /></>,
  braces: <><path d="M8 3H7a2 2 0 0 0-2 2v5a2 2 0 0 1-2 2 2 2 0 0 1 2 2v5a2 2 0 0 0 2 2h1" /><path d="M16 21h1a2 2 0 0 0 2-2v-5a2 2 0 0 1 2-2 2 2 0 0 1-2-2V5a2 2 0 0 0-2-2h-1" /></>,
  jpg: <><rect x="3" y="3" width="18" height="18" rx="2" /><path d="M10 8v6a2 2 0 0 1-4 0M14 8v8h2a2 2 0 0 0 0-4h-2 1.5a2 2 0 0 0 0-4H14" /></>,
  svgFile: <><path d="M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z" /><path d="M14 3v6h6M7 16l3-3 2 2 3-3 2 2" /></>,
  pdf: <><path d="M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z" /><path d="M14 3v6h6M7 18v-5h1.5a1.5 1.5 0 0 1 0 3H7M11 13v5h1a2 2 0 0 0 2-2v-1a2 2 0 0 0-2-2zM16 18v-5h2M16 15.5h1.5" /></>,
  md: <><rect x="2" y="5" width="20" height="14" rx="2" /><path d="M6 15V9l2.5 3L11 9v6M17 9v6M15 13l2 2 2-2" /></>,
  txt: <path d="M9 6h12M9 12h12M9 18h12M4 6h.01M4 12h.01M4 18h.01" />,
  opml: <path d="M3 5h18M10 12h11M10 19h11M6 12h.01M6 19h.01" />,
} satisfies Record<string, ReactNode>;

export type IconName = keyof typeof paths;

/** One line picture at `size` pixels (18 on the ribbon, 14 in the zoom control and the switch). */
export function Icon({ name, size = 18, strokeWidth = 2 }: { name: IconName; size?: number; strokeWidth?: number }) {
  return (
    <svg className="icon" width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor"
      strokeWidth={strokeWidth} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {paths[name]}
    </svg>
  );
}

const bar = (x: number, y: number) => <rect x={x} y={y} width="8" height="5" rx="1.5" fill="currentColor" />;

/** The five layout pictures, by layout id, in a 44 × 18 box. */
const layoutPictures: readonly ReactNode[] = [
  <>{bar(2, 6.5)}<path d="M10 9h22M26 9v-5h6M26 9v5h6" />{bar(34, 1.5)}{bar(34, 11.5)}</>,
  <>{bar(34, 6.5)}<path d="M34 9H12M18 9v-5h-6M18 9v5h-6" />{bar(2, 1.5)}{bar(2, 11.5)}</>,
  <>{bar(18, 0.5)}<path d="M22 5.5v4M8 9.5h28M8 9.5v2M22 9.5v2M36 9.5v2" />{bar(4, 12.5)}{bar(18, 12.5)}{bar(32, 12.5)}</>,
  <>{bar(18, 12.5)}<path d="M22 12.5v-4M8 8.5h28M8 8.5v-2M22 8.5v-2M36 8.5v-2" />{bar(4, 0.5)}{bar(18, 0.5)}{bar(32, 0.5)}</>,
  <>
    <path d="M22 9h-9M22 9h9M22 9V3.5M22 9v5.5" strokeWidth="1.8" />
    <circle cx="22" cy="9" r="2.6" fill="currentColor" />
    <circle cx="11" cy="9" r="2.2" fill="currentColor" /><circle cx="33" cy="9" r="2.2" fill="currentColor" />
    <circle cx="22" cy="2.4" r="2.2" fill="currentColor" /><circle cx="22" cy="15.6" r="2.2" fill="currentColor" />
  </>,
];

/** The picture shown for a layout id outside 0 to 4: a right arrow. */
const unknownLayoutPicture = <path d="M8 9h28M30 4l6 5-6 5" />;

export function LayoutPicture({ id, width = 44, height = 18 }: { id: number; width?: number; height?: number }) {
  return (
    <svg className="picture" width={width} height={height} viewBox="0 0 44 18" fill="none" stroke="currentColor"
      strokeWidth="2.2" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {layoutPictures[id] ?? unknownLayoutPicture}
    </svg>
  );
}

const edgePaths = ["M6 14C20 14 24 4 38 4", "M6 9h32", "M6 4h14v10h18"];
const edgeEnds: readonly [number, number, number, number][] = [[6, 14, 38, 4], [6, 9, 38, 9], [6, 4, 38, 14]];

/** The three edge style pictures; an id outside 0 to 2 shows the Bézier picture. */
export function EdgePicture({ id, width = 44, height = 18 }: { id: number; width?: number; height?: number }) {
  const k = id >= 0 && id <= 2 && Number.isInteger(id) ? id : 0;
  const [x1, y1, x2, y2] = edgeEnds[k];
  return (
    <svg className="picture" width={width} height={height} viewBox="0 0 44 18" fill="none" stroke="currentColor"
      strokeWidth="2.4" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={edgePaths[k]} />
      <circle cx={x1} cy={y1} r="2.2" fill="currentColor" stroke="none" />
      <circle cx={x2} cy={y2} r="2.2" fill="currentColor" stroke="none" />
    </svg>
  );
}

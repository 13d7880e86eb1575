import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useEditor, useEditorStore } from "./useEditor";
import { toggleCollapseTopic, wheelOnCanvas } from "../workspace/editorActions";
import { Background } from "./Background";
import { EdgeLayer } from "./EdgeLayer";
import { TopicBox } from "./TopicBox";
import { Marquee } from "./Marquee";
import { contains, viewWindow, type Rect } from "../geometry/culling";
import { createCullIndexer } from "../geometry/cullIndex";

/** How far beyond the canvas area, in area sizes, the drawn part of the map reaches. */
const CULL_MARGIN = 0.5;

/**
 * The canvas area: screen-fixed background layers, then one layer carrying the view transform
 * with the edge layer, the topic boxes and the marquee in canvas units. Panning and zooming change
 * that one transform; the drawn part of the map is chosen again only when the view leaves it.
 */
export function CanvasView() {
  const store = useEditorStore();
  const doc = useEditor((s) => s.live.document);
  const focusId = useEditor((s) => s.focusId);
  const view = useEditor((s) => s.view);
  const selection = useEditor((s) => s.live.selection);
  const editingId = useEditor((s) => s.live.editingNodeId);
  const gesture = useEditor((s) => s.gesture);
  const showGrid = useEditor((s) => s.settings.showGrid === true);
  const performanceMode = useEditor((s) => s.settings.performanceMode === true);

  const areaRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const el = areaRef.current!;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const el = areaRef.current!;
    const onWheel = (e: WheelEvent) => {
      if (wheelOnCanvas(store, { deltaX: e.deltaX, deltaY: e.deltaY, ctrlKey: e.ctrlKey, metaKey: e.metaKey })) {
        e.preventDefault();
      }
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [store]);

  // The window of canvas units that is drawn: kept while the visible part stays inside it and is
  // not much smaller than it, so most pan and zoom frames only move the transform.
  const windowRef = useRef<Rect | null>(null);
  const visiblePart = viewWindow(view, size.width, size.height, 0);
  let win = windowRef.current;
  const visibleWidth = visiblePart.right - visiblePart.left;
  if (!win || !contains(win, visiblePart) || win.right - win.left > 4 * (1 + 2 * CULL_MARGIN) * visibleWidth) {
    win = viewWindow(view, size.width, size.height, CULL_MARGIN);
    windowRef.current = win;
  }

  const topics = useMemo(() => store.visibleTopics(), [store, doc, focusId]);
  // Made once per change of the document or of the visible topics (patched when only some topics'
  // records changed); pan and zoom frames that choose a new window only ask it.
  const indexer = useMemo(() => createCullIndexer(), []);
  const index = useMemo(() => indexer(doc, topics), [indexer, doc, topics]);
  const shown = useMemo(() => index.topicsIn(win), [index, win]);
  const edges = useMemo(() => index.edgesIn(win, gesture.draggedIds), [index, gesture.draggedIds, win]);
  const crossLinks = useMemo(() => index.crossLinksIn(win), [index, win]);
  const guide = useMemo(() => {
    const g = gesture.dragGuide;
    const from = g && Object.hasOwn(doc.nodes, g.fromId) ? doc.nodes[g.fromId] : undefined;
    const to = g && Object.hasOwn(doc.nodes, g.toId) ? doc.nodes[g.toId] : undefined;
    return from && to ? { from, to } : null;
  }, [doc, gesture.dragGuide]);

  const selected = useMemo(() => new Set(selection), [selection]);
  const onToggleCollapse = useCallback((id: string) => toggleCollapseTopic(store, id), [store]);
  const handDrawn = doc.handDrawnStyle === true;

  return (
    <div className="canvas-area" ref={areaRef}>
      <Background
        bgMode={doc.bgMode}
        bgColor={doc.bgColor}
        bgImageData={doc.bgImageData}
        bgImageFit={doc.bgImageFit}
        bgImageOpacity={doc.bgImageOpacity}
        showGrid={showGrid}
      />
      <div
        className="canvas-world"
        style={{ transform: `scale(${view.zoom}) translate(${view.offset.x}px, ${view.offset.y}px)` }}
      >
        <EdgeLayer doc={doc} edges={edges} crossLinks={crossLinks} guide={guide} area={win} />
        {shown.map((node) => (
          <TopicBox
            key={node.id}
            node={node}
            selected={selected.has(node.id)}
            dragged={gesture.draggedIds?.has(node.id) === true}
            dropTarget={gesture.dropTargetId === node.id}
            editing={editingId === node.id}
            handDrawn={handDrawn}
            shadows={!performanceMode}
            onToggleCollapse={onToggleCollapse}
          />
        ))}
        {gesture.marquee && <Marquee marquee={gesture.marquee} zoom={view.zoom} />}
      </div>
    </div>
  );
}

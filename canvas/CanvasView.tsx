import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { useDerived, useEditor, useEditorObject } from "./useEditor";
import { Background } from "./Background";
import { EdgeLayer } from "./EdgeLayer";
import { TopicBox } from "./TopicBox";
import { Marquee } from "./Marquee";

/**
 * The canvas area: screen-fixed background layers, then one layer carrying the view transform
 * with the edge layer, the topic boxes and the marquee in canvas units. Panning and zooming change
 * that one transform; the store chooses the drawn part of the map again only when the view leaves
 * it.
 */
export function CanvasView() {
  const editor = useEditorObject();
  const doc = useEditor((s) => s.live.document);
  const view = useEditor((s) => s.view);
  const selection = useEditor((s) => s.live.selection);
  const editingId = useEditor((s) => s.live.editingNodeId);
  const gesture = useEditor((s) => s.gesture);
  const showGrid = useEditor((s) => s.settings.showGrid === true);
  const performanceMode = useEditor((s) => s.settings.performanceMode === true);
  const drawn = useDerived((store) => store.drawn());

  const areaRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = areaRef.current!;
    const measure = () => editor.run("setCanvasSize", el.clientWidth, el.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [editor]);

  useEffect(() => {
    const el = areaRef.current!;
    const onWheel = (e: WheelEvent) => {
      if (editor.run("wheel", { deltaX: e.deltaX, deltaY: e.deltaY, ctrlKey: e.ctrlKey, metaKey: e.metaKey })) {
        e.preventDefault();
      }
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [editor]);

  const guide = useMemo(() => {
    const g = gesture.dragGuide;
    const from = g && Object.hasOwn(doc.nodes, g.fromId) ? doc.nodes[g.fromId] : undefined;
    const to = g && Object.hasOwn(doc.nodes, g.toId) ? doc.nodes[g.toId] : undefined;
    return from && to ? { from, to } : null;
  }, [doc, gesture.dragGuide]);

  const selected = useMemo(() => new Set(selection), [selection]);
  const onToggleCollapse = useCallback((id: string) => editor.run("toggleCollapse", id), [editor]);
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
        <EdgeLayer doc={doc} edges={drawn.edges} crossLinks={drawn.crossLinks} guide={guide} area={drawn.window} />
        {drawn.topics.map((node) => (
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

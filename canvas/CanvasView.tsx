import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, type MouseEvent } from "react";
import type { MapNode } from "../core/model";
import type { PointerInput } from "../workspace/gestures";
import { useDerived, useEditor, useEditorObject } from "./useEditor";
import { Background } from "./Background";
import { EdgeLayer } from "./EdgeLayer";
import { CaptureHost, TopicBox } from "./TopicBox";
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
  // The view transform in two layers. The outer one has a compositing layer of its own and takes
  // the whole pixels of the pan: a pan by whole pixels (every pointer and key pan) moves that
  // layer and repaints nothing. The inner one takes the zoom and the fraction of a pixel left
  // over, so what it draws is rasterised at the zoom it is shown at and text stays sharp.
  const panX = Math.round(view.offset.x * view.zoom);
  const panY = Math.round(view.offset.y * view.zoom);
  const selection = useEditor((s) => s.live.selection);
  const editingId = useEditor((s) => s.live.editingNodeId);
  const primaryId = useEditor((s) => s.live.primarySelection);
  const typedInto = useEditor((s) => s.typing.capture !== "" || s.typing.composing);
  const spaceHeld = useEditor((s) => s.spaceHeld);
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
  const onPressTopic = useCallback(
    (id: string, e: MouseEvent) => {
      e.stopPropagation();
      // A press inside the edit box belongs to the edit box.
      if ((e.target as Element).closest(".edit-box")) return;
      if (e.button !== 0) return;
      // No text selection and no focus move: the capture box keeps the keys.
      e.preventDefault();
      editor.run("pressTopic", id, pointerInput(e));
    },
    [editor],
  );
  const onDoubleClickTopic = useCallback(
    (id: string, e: MouseEvent) => {
      if ((e.target as Element).closest(".edit-box")) return;
      e.preventDefault();
      editor.run("doubleClickTopic", id);
    },
    [editor],
  );
  const onContextMenuTopic = useCallback(
    (id: string, e: MouseEvent) => {
      e.preventDefault();
      e.stopPropagation();
      editor.run("contextMenuTopic", id, e.clientX, e.clientY, window.innerWidth, window.innerHeight);
    },
    [editor],
  );
  const handDrawn = doc.handDrawnStyle === true;
  // The primary selected topic, drawn and not in its edit box, carries the capture box; without
  // one, the box stays inactive over the topic it was last over.
  const captured = primaryId !== null && editingId !== primaryId ? drawn.topics.find((node) => node.id === primaryId) : undefined;
  const lastCaptured = useRef<MapNode | null>(null);
  if (captured) lastCaptured.current = captured;
  const captureHost = captured ?? lastCaptured.current;

  return (
    <div
      className={spaceHeld ? "canvas-area space-held" : "canvas-area"}
      dir="ltr"
      ref={areaRef}
      onMouseDown={(e) => {
        if (e.button !== 0) e.preventDefault();
        editor.run("pressCanvas", pointerInput(e));
      }}
      onMouseMove={(e) => {
        // A move without a button held means the release never reached us: the gesture ends here.
        if (e.buttons === 0) editor.run("endGesture");
        else editor.run("movePointer", pointerInput(e));
      }}
      onMouseUp={() => editor.run("endGesture")}
      onMouseLeave={() => editor.run("endGesture")}
      onContextMenu={(e) => {
        e.preventDefault();
        editor.run("endGesture");
      }}
    >
      <Background
        bgMode={doc.bgMode}
        bgColor={doc.bgColor}
        bgImageData={doc.bgImageData}
        bgImageFit={doc.bgImageFit}
        bgImageOpacity={doc.bgImageOpacity}
        showGrid={showGrid}
      />
      <div className="canvas-pan" style={{ transform: `translate(${panX}px, ${panY}px)` }}>
        <div
          className="canvas-world"
          style={{ transform: `translate(${view.offset.x * view.zoom - panX}px, ${view.offset.y * view.zoom - panY}px) scale(${view.zoom})` }}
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
              typedInto={primaryId === node.id && typedInto}
              handDrawn={handDrawn}
              shadows={!performanceMode}
              onToggleCollapse={onToggleCollapse}
              onPress={onPressTopic}
              onDoubleClick={onDoubleClickTopic}
              onContextMenu={onContextMenuTopic}
            />
          ))}
          {captureHost && (
            <CaptureHost key="capture" node={captureHost} active={captured !== undefined} handDrawn={handDrawn} />
          )}
          {gesture.marquee && <Marquee marquee={gesture.marquee} zoom={view.zoom} />}
        </div>
      </div>
    </div>
  );
}

/** A mouse event as the gestures read it; a move reports which button is held. */
function pointerInput(e: MouseEvent): PointerInput {
  const button = e.type === "mousemove" ? (e.buttons & 1 ? 0 : e.buttons & 4 ? 1 : 2) : e.button;
  return { x: e.clientX, y: e.clientY, button, shift: e.shiftKey };
}

// How the views reach the editor: one provider at the top of the page, a selector hook that
// re-renders a component only when its value changes, and the command runner.
import { createContext, createElement, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { Editor } from "../workspace/editor";
import type { EditorState, EditorStore } from "../workspace/store";

const EditorContext = createContext<Editor | null>(null);

export function EditorProvider({ editor, children }: { editor: Editor; children: ReactNode }) {
  return createElement(EditorContext.Provider, { value: editor }, children);
}

export function useEditorObject(): Editor {
  const editor = useContext(EditorContext);
  if (!editor) throw new Error("useEditorObject outside EditorProvider");
  return editor;
}

// The views beside the canvas (tab bar, ribbon, outline, format panel, status bar) show a change
// made from the canvas on the frame after the one that shows it on the canvas. WebKitGTK without a
// GPU paints one rectangle around a frame's changed places once there are more than ten of them or
// they fill a quarter of it; an edit that changed the canvas and the views on either side of it at
// once repainted the whole window (10,000 topics: an undo 50-60 ms a frame), and split over two
// frames each frame paints only its own places (20 ms). The format panel follows one frame later
// still: after an undo or redo its fields, its swatches and its buttons change along with the
// ribbon's buttons, the outline and the status bar, again more places than WebKit paints one by
// one, and the frame where they all followed took 41-65 ms at 10,000 topics; split, the other
// views' frame takes 24-35 ms and the panel's 20-34. A change made from one of those views (a
// click there, a field being typed into, an input method composing) shows at once, as a
// controlled field needs.
/** 0 outside the views beside the canvas, else how many frames after the canvas they follow. */
const BesideCanvasContext = createContext<0 | 1 | 2>(0);

/** Marks its children as views beside the canvas (see above); `later` ones follow a frame after the others. */
export function BesideCanvas({ children, later = false }: { children: ReactNode; later?: boolean }) {
  return createElement(BesideCanvasContext.Provider, { value: later ? 2 : 1 }, children);
}

/**
 * Whether a change comes from the canvas: made while an event aimed at the canvas (or at the page
 * as a whole) is dispatched, or outside any event while the keyboard focus is on the canvas (its
 * capture box) or on no field at all. A click on a button beside the canvas leaves the focus where
 * it was, so the event's target, not the focus, tells where such a change came from.
 */
function changeFromCanvas(): boolean {
  if (typeof document === "undefined") return true;
  const target = window.event?.target;
  const from = target instanceof Element ? target : document.activeElement;
  return from === null || from === document.body || from === document.documentElement || from.closest(".canvas-area") !== null;
}

type Subscribe = (listener: () => void) => () => void;
/** Per editor, the subscriptions of the views that follow one frame and two frames after the canvas. */
const following = [new WeakMap<Editor, Subscribe>(), new WeakMap<Editor, Subscribe>()];

/** The store's subscription for views beside the canvas: told of a change `frames` frames later. */
function subscribeBeside(editor: Editor, frames: 1 | 2): Subscribe {
  let subscribe = following[frames - 1].get(editor);
  if (subscribe !== undefined) return subscribe;
  const waiting = new Set<() => void>();
  let queued = false;
  // All of them in one callback, so React renders them together.
  const flush = () => {
    queued = false;
    const listeners = [...waiting];
    waiting.clear();
    for (const listener of listeners) listener();
  };
  subscribe = (listener) => {
    const stop = editor.store.subscribe(() => {
      if (!changeFromCanvas()) {
        waiting.delete(listener);
        listener();
        return;
      }
      waiting.add(listener);
      if (!queued) {
        queued = true;
        if (frames === 1) editor.platform.nextFrame(flush);
        else editor.platform.nextFrame(() => editor.platform.nextFrame(flush));
      }
    });
    return () => {
      stop();
      waiting.delete(listener);
    };
  };
  following[frames - 1].set(editor, subscribe);
  return subscribe;
}

function useSubscribe(): { editor: Editor; subscribe: Subscribe } {
  const editor = useEditorObject();
  const beside = useContext(BesideCanvasContext);
  return { editor, subscribe: beside === 0 ? editor.store.subscribe : subscribeBeside(editor, beside) };
}

/** Reads one value of the editor state; the component re-renders only when that value changes. */
export function useEditor<T>(selector: (state: EditorState) => T): T {
  const { editor, subscribe } = useSubscribe();
  return useSyncExternalStore(subscribe, () => selector(editor.store.getState()));
}

/**
 * Reads derived data that the store computes and memoises outside rendering (visible topics, the
 * drawn part of the map, outline rows); the answer keeps its identity until its inputs change.
 */
export function useDerived<T>(read: (store: EditorStore) => T): T {
  const { editor, subscribe } = useSubscribe();
  return useSyncExternalStore(subscribe, () => read(editor.store));
}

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

/** Reads one value of the editor state; the component re-renders only when that value changes. */
export function useEditor<T>(selector: (state: EditorState) => T): T {
  const { store } = useEditorObject();
  return useSyncExternalStore(store.subscribe, () => selector(store.getState()));
}

/**
 * Reads derived data that the store computes and memoises outside rendering (visible topics, the
 * drawn part of the map, outline rows); the answer keeps its identity until its inputs change.
 */
export function useDerived<T>(read: (store: EditorStore) => T): T {
  const { store } = useEditorObject();
  return useSyncExternalStore(store.subscribe, () => read(store));
}

import { createContext, createElement, useContext, useSyncExternalStore, type ReactNode } from "react";
import type { EditorState, EditorStore } from "../workspace/store";

const StoreContext = createContext<EditorStore | null>(null);

export function EditorStoreProvider({ store, children }: { store: EditorStore; children: ReactNode }) {
  return createElement(StoreContext.Provider, { value: store }, children);
}

export function useEditorStore(): EditorStore {
  const store = useContext(StoreContext);
  if (!store) throw new Error("useEditorStore outside EditorStoreProvider");
  return store;
}

/** Reads one value of the editor state; the component re-renders only when that value changes. */
export function useEditor<T>(selector: (state: EditorState) => T): T {
  const store = useEditorStore();
  return useSyncExternalStore(store.subscribe, () => selector(store.getState()));
}

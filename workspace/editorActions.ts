// Editor commands over the store that concern the view, focus mode and the active tab's loading.
// Each reads the state as it stands when called and replaces it synchronously.

import type { MapDocument } from "../core/model";
import {
  applyWheel, centreForActivation, panBy, setZoom, zoomIn, zoomOut,
  type ViewTransform, type WheelInput,
} from "../canvas/view";
import { toggleFocus } from "../canvas/focus";
import { liveStateFrom, noGesture, type EditorStore, type TabState } from "./store";
import { toggleCollapse } from "./editOps";
import type { EditDeps } from "../core/operations";
import { translate } from "../ui/strings/translate";
import { effectiveLocale } from "./settings";
import type { StringKey } from "../ui/strings/stringKeys";

function setView(store: EditorStore, change: (view: ViewTransform) => ViewTransform): void {
  store.update((s) => {
    const view = change(s.view);
    return view === s.view ? s : { ...s, view };
  });
}

/** A wheel event over the canvas; answers true when the event must be consumed (a zoom). */
export function wheelOnCanvas(store: EditorStore, wheel: WheelInput): boolean {
  const { view, consumed } = applyWheel(store.getState().view, wheel);
  setView(store, () => view);
  return consumed;
}

export const zoomInView = (store: EditorStore) => setView(store, zoomIn);
export const zoomOutView = (store: EditorStore) => setView(store, zoomOut);
export const setViewZoom = (store: EditorStore, zoom: number) => setView(store, (v) => setZoom(v, zoom));
export const panView = (store: EditorStore, mx: number, my: number) => setView(store, (v) => panBy(v, mx, my));

/**
 * Makes a tab's state the live editing state and resets what a tab switch resets: selection (the
 * root alone), focus mode, editing, gestures and zoom. The root is centred on the next frame, once
 * the canvas area has its size.
 */
export function loadTabState(store: EditorStore, tab: TabState): void {
  store.update((s) => ({
    ...s,
    live: liveStateFrom(tab),
    focusId: null,
    gesture: noGesture,
    view: { offset: s.view.offset, zoom: 1 },
  }));
  store.platform.nextFrame(() => {
    const doc = store.getState().live.document;
    setView(store, () => centreForActivation(doc, store.platform.canvasArea()));
  });
}

/** Shows the editor on the placeholder map held before any tab exists. */
export function showPlaceholderEditor(store: EditorStore, placeholder: MapDocument): void {
  store.update((s) => ({ ...s, workspace: { ...s.workspace, screen: "editor" } }));
  loadTabState(store, { file: placeholder, filePath: null, isSaved: false, undoStack: [], redoStack: [] });
}

export function toggleFocusMode(store: EditorStore): void {
  store.update((s) => {
    const result = toggleFocus(s.live.document, {
      primaryId: s.live.primarySelection,
      selectedIds: s.live.selection,
      focusId: s.focusId,
    });
    return {
      ...s,
      focusId: result.focusId,
      live: { ...s.live, primarySelection: result.primaryId, selection: result.selectedIds },
    };
  });
}

export function clearFocus(store: EditorStore): void {
  store.update((s) => (s.focusId === null ? s : { ...s, focusId: null }));
}

/** Set by the keyboard dispatcher on a Space press that reaches its shortcut stage, cleared on release. */
export function setSpaceHeld(store: EditorStore, held: boolean): void {
  store.update((s) => (s.spaceHeld === held ? s : { ...s, spaceHeld: held }));
}

/** What the editing operations need from the editor: the interface texts in the current language. */
export function editDeps(store: EditorStore): EditDeps {
  return {
    translate: (locale: string, key: string) => translate(locale, key as StringKey),
    locale: effectiveLocale(store.getState().settings),
    measurer: store.platform.measurer,
  };
}

/** The collapse control's click. */
export function toggleCollapseTopic(store: EditorStore, id: string): void {
  store.update((s) => {
    const live = toggleCollapse(s.live, id, editDeps(store));
    return live === s.live ? s : { ...s, live };
  });
}

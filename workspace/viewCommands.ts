// Commands that only move the view. Spread into the command table (commands.ts).
import { jaOrEn } from "../strings/jaOrEn";
import { fitView, FIT_MARGIN, topicBounds } from "../geometry/fitView";
import { setView, type Command } from "./commandKit";

/**
 * The label of "Zoom to fit" on the ribbon's view tab. The string tables have no key for it, so
 * it is one of the fixed texts with a Japanese and an English wording.
 */
export function zoomToFitLabel(locale: string): string {
  return jaOrEn(locale, "全体を表示", "Zoom to Fit");
}

/** The fixed key of "Zoom to fit": Ctrl+Shift+H (Cmd+Shift+H on Apple platforms). */
export const ZOOM_TO_FIT_KEY = { keyId: "KeyH", shift: true } as const;

export const viewCommands = {
  /** Zooms and pans so that every visible topic fits the canvas with a margin, within the zoom limits. */
  zoomToFit: {
    enabled: (s) => s.workspace.screen === "editor",
    run(editor) {
      const { store } = editor;
      const bounds = topicBounds(store.visibleTopics(), store.sizeTable());
      const area = editor.platform.canvasArea() ?? store.getState().canvasSize;
      const view = bounds ? fitView(bounds, area, FIT_MARGIN) : null;
      if (view) setView(editor, () => view);
    },
  } as Command,
} satisfies Record<string, Command<never[], unknown>>;

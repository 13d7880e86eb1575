// Command rows of the map's look: theme presets, rainbow palettes and the background (mode and
// picture), together with the ribbon's and the panel's own rows (ribbonCommands.ts). The preset
// and palette tables are interface data; the rows take the chosen entry.
import type { BgMode } from "../core/model";
import type { RainbowPalette, ThemePreset } from "../core/operations";
import { applyTheme, applyRainbow } from "../core/operations";
import { acceptPicture, readBackgroundPicture } from "./backgroundPicture";
import { editCommand, onEditor, type Command } from "./commandKit";
import * as editOps from "./editOps";
import { ribbonCommands } from "./ribbonCommands";
import { exclusive, tabTicket, updateTab } from "./tabs";

export const styleCommands = {
  ...ribbonCommands,

  applyTheme: editCommand((live, _e, preset: ThemePreset) => editOps.applyEdit(live, applyTheme(live, preset)), {
    labels: { label: "themePreset" }, enabled: onEditor,
  }),
  applyRainbow: editCommand(
    (live, _e, palette: RainbowPalette | "none") => editOps.applyEdit(live, applyRainbow(live, palette)),
    { labels: { label: "rainbowColor" }, enabled: onEditor },
  ),
  /**
   * The background mode buttons. Colour mode keeps the stored colour or gradient and starts from
   * "#fafafa" when there is none; leaving picture mode keeps the picture in the map.
   */
  setBackgroundMode: editCommand(
    (live, e, mode: BgMode) => {
      const doc = live.document;
      const patch = mode === "color"
        ? { bgMode: mode, bgColor: typeof doc.bgColor === "string" && doc.bgColor !== "" ? doc.bgColor : "#fafafa" }
        : { bgMode: mode };
      return editOps.updateFile(live, patch, e.deps());
    },
    { labels: { label: "background" }, enabled: onEditor },
  ),
  /**
   * Asks for a background picture and stores it, scaled and re-encoded, in the tab that asked,
   * even when the user has switched tabs meanwhile. The chooser opens before anything is awaited,
   * while the click still counts as a user gesture.
   */
  chooseBackgroundPicture: {
    labels: { label: "bgImageUpload" },
    enabled: onEditor,
    run(editor) {
      const ticket = tabTicket(editor);
      return exclusive(editor, `background:${ticket.tabId}`, async () => {
        const file = await editor.platform.chooseFile(["image/*"]);
        if (!acceptPicture(editor, file)) return;
        const data = await readBackgroundPicture(editor, file);
        if (data === null) return;
        updateTab(editor, ticket, (live) => {
          const doc = live.document;
          return editOps.updateFile(live, {
            bgMode: "image",
            bgImageData: data,
            bgImageFit: doc.bgImageFit ?? "cover",
            bgImageOpacity: typeof doc.bgImageOpacity === "number" ? doc.bgImageOpacity : 1,
          }, editor.deps());
        });
      });
    },
  } as Command<[], Promise<void>>,
  removeBackgroundPicture: editCommand((live, e) => editOps.updateFile(live, { bgImageData: null }, e.deps()), {
    labels: { label: "bgImageRemove" },
    enabled: (s) => typeof s.live.document.bgImageData === "string" && s.live.document.bgImageData !== "",
  }),
} satisfies Record<string, Command<never[], unknown>>;

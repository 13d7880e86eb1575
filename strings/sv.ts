import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "sv" table: English with the file commands, settings, outline, search and language translated. */
export const sv: CompleteTable = {
  ...en,
  language: "Sprak",
  file: "Fil",
  open: "Oppna",
  save: "Spara",
  saveAs: "Spara som",
  settings: "Installningar",
  outline: "Disposition",
  search: "Sok",
};

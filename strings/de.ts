import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "de" table: English with the file commands, settings, outline, search and language translated. */
export const de: CompleteTable = {
  ...en,
  language: "Sprache",
  file: "Datei",
  open: "Offnen",
  save: "Speichern",
  saveAs: "Speichern unter",
  settings: "Einstellungen",
  outline: "Gliederung",
  search: "Suchen",
};

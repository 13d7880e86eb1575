import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "nl" table: English with the file commands, settings, outline, search and language translated. */
export const nl: CompleteTable = {
  ...en,
  language: "Taal",
  file: "Bestand",
  open: "Openen",
  save: "Opslaan",
  saveAs: "Opslaan als",
  settings: "Instellingen",
  outline: "Overzicht",
  search: "Zoeken",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "pl" table: English with the file commands, settings, outline, search and language translated. */
export const pl: CompleteTable = {
  ...en,
  language: "Jezyk",
  file: "Plik",
  open: "Otworz",
  save: "Zapisz",
  saveAs: "Zapisz jako",
  settings: "Ustawienia",
  outline: "Konspekt",
  search: "Szukaj",
};

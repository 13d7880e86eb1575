import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "tr" table: English with the file commands, settings, outline, search and language translated. */
export const tr: CompleteTable = {
  ...en,
  language: "Dil",
  file: "Dosya",
  open: "Ac",
  save: "Kaydet",
  saveAs: "Farkli Kaydet",
  settings: "Ayarlar",
  outline: "Anahat",
  search: "Ara",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "ms" table: English with the file commands, settings, outline, search and language translated. */
export const ms: CompleteTable = {
  ...en,
  language: "Bahasa",
  file: "Fail",
  open: "Buka",
  save: "Simpan",
  saveAs: "Simpan Sebagai",
  settings: "Tetapan",
  outline: "Rangka",
  search: "Cari",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "id" table: English with the file commands, settings, outline, search and language translated. */
export const id: CompleteTable = {
  ...en,
  language: "Bahasa",
  file: "Berkas",
  open: "Buka",
  save: "Simpan",
  saveAs: "Simpan Sebagai",
  settings: "Pengaturan",
  outline: "Outline",
  search: "Cari",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "ur" table: English with the file commands, settings, outline, search and language translated. */
export const ur: CompleteTable = {
  ...en,
  language: "زبان",
  file: "فائل",
  open: "کھولیں",
  save: "محفوظ کریں",
  saveAs: "بطور محفوظ کریں",
  settings: "ترتیبات",
  outline: "خاکہ",
  search: "تلاش",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "he" table: English with the file commands, settings, outline, search and language translated. */
export const he: CompleteTable = {
  ...en,
  language: "שפה",
  file: "קובץ",
  open: "פתח",
  save: "שמור",
  saveAs: "שמור בשם",
  settings: "הגדרות",
  outline: "מתאר",
  search: "חיפוש",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "fa" table: English with the file commands, settings, outline, search and language translated. */
export const fa: CompleteTable = {
  ...en,
  language: "زبان",
  file: "فایل",
  open: "باز کردن",
  save: "ذخیره",
  saveAs: "ذخیره به عنوان",
  settings: "تنظیمات",
  outline: "طرح کلی",
  search: "جستجو",
};

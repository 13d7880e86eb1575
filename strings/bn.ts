import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "bn" table: English with the file commands, settings, outline, search and language translated. */
export const bn: CompleteTable = {
  ...en,
  language: "ভাষা",
  file: "ফাইল",
  open: "খুলুন",
  save: "সংরক্ষণ",
  saveAs: "নতুন নামে সংরক্ষণ",
  settings: "সেটিংস",
  outline: "আউটলাইন",
  search: "অনুসন্ধান",
};

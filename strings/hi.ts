import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "hi" table: English with the file commands, settings, outline, search and language translated. */
export const hi: CompleteTable = {
  ...en,
  language: "भाषा",
  file: "फ़ाइल",
  open: "खोलें",
  save: "सेव करें",
  saveAs: "इस नाम से सेव करें",
  settings: "सेटिंग्स",
  outline: "आउटलाइन",
  search: "खोजें",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "mr" table: English with the file commands, settings, outline, search and language translated. */
export const mr: CompleteTable = {
  ...en,
  language: "भाषा",
  file: "फाइल",
  open: "उघडा",
  save: "जतन करा",
  saveAs: "नाव देऊन जतन करा",
  settings: "सेटिंग्ज",
  outline: "रूपरेखा",
  search: "शोधा",
};

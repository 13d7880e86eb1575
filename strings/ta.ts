import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "ta" table: English with the file commands, settings, outline, search and language translated. */
export const ta: CompleteTable = {
  ...en,
  language: "மொழி",
  file: "கோப்பு",
  open: "திற",
  save: "சேமி",
  saveAs: "வேறு பெயரில் சேமி",
  settings: "அமைப்புகள்",
  outline: "வடிவமைப்பு",
  search: "தேடு",
};

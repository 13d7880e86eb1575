import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "te" table: English with the file commands, settings, outline, search and language translated. */
export const te: CompleteTable = {
  ...en,
  language: "భాష",
  file: "ఫైల్",
  open: "తెరువు",
  save: "సేవ్ చేయి",
  saveAs: "ఇలా సేవ్ చేయి",
  settings: "సెట్టింగ్స్",
  outline: "అవుట్లైన్",
  search: "శోధించు",
};

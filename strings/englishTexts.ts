import { en } from "./en";
import type { EnglishTextKey } from "./stringKeys";

/**
 * The English texts that every translated table carries as they are. The translated tables spread
 * this record first, so the wording stays the English table's own.
 */
export const englishTexts: Readonly<Record<EnglishTextKey, string>> = {
  tabStart: en.tabStart,
  tabInsert: en.tabInsert,
  tabPageStyle: en.tabPageStyle,
  tabView: en.tabView,
  clipboard: en.clipboard,
  cut: en.cut,
  copy: en.copy,
  paste: en.paste,
  topic: en.topic,
  findReplace: en.findReplace,
  replace: en.replace,
  replaceAll: en.replaceAll,
  replaceWith: en.replaceWith,
  nodeShape: en.nodeShape,
  roundedRectangle: en.roundedRectangle,
  rectangle: en.rectangle,
  ellipse: en.ellipse,
  theme: en.theme,
  themePreset: en.themePreset,
  rainbowColor: en.rainbowColor,
  rainbowNone: en.rainbowNone,
  background: en.background,
  bgNone: en.bgNone,
  bgColor: en.bgColor,
  handDrawnStyle: en.handDrawnStyle,
  branchFreeLayout: en.branchFreeLayout,
  siblingAlignment: en.siblingAlignment,
  nodeStyle: en.nodeStyle,
  spacing: en.spacing,
  notes: en.notes,
  settingsPanel: en.settingsPanel,
  link: en.link,
  newTopic: en.newTopic,
  selectNode: en.selectNode,
  insert: en.insert,
};

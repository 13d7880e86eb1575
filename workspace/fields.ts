// The field table: every control that edits one field (the format panel, the map settings, the
// settings dialog) is one row here: the field, its label key, the kind of control, how to read the
// value from the editor state and how to write it. A write goes through the command table, so a
// field edit is one commit (one undo step) like any other command.
import { EDGE_STYLE_KEYS, LAYOUT_KEYS, type BgMode, type MapDocument, type MapNode } from "../core/model";
import { newTopicText } from "../core/operations";
import { localeList } from "../strings/localeList";
import type { StringKey } from "../strings/stringKeys";
import type { Editor } from "./editor";
import type { AppSettings } from "./settings";
import type { EditorState } from "./store";

export type ControlKind = "text" | "multiline" | "number" | "slider" | "color" | "toggle" | "choice" | "font" | "icon";

/** One choice of a choice list: labelled by a text key, or by a fixed text (a number, a language's own name). */
export interface FieldOption {
  readonly value: string | number;
  readonly label?: StringKey;
  readonly text?: string;
}

export interface Field {
  /** What the field belongs to: the primary selected topic, the map, or the settings. */
  readonly scope: "topic" | "map" | "settings";
  /** The record member it edits. */
  readonly key: string;
  readonly label: StringKey;
  readonly control: ControlKind;
  readonly options?: readonly FieldOption[];
  /** A label kept outside the string tables: Japanese with a "ja" locale, else English. */
  readonly localLabel?: { readonly ja: string; readonly en: string };
  /** The value as stored, or undefined when there is nothing to edit (no topic selected). */
  read(state: EditorState): unknown;
  /**
   * Stores a value. A text field passes the topic its typing began on as `target`, so that text
   * committed by a blur lands there even when the press that caused the blur selected another.
   */
  write(editor: Editor, value: unknown, target?: string): void;
}

function primaryTopic(state: EditorState): MapNode | undefined {
  const id = state.live.primarySelection;
  return id !== null && Object.hasOwn(state.live.document.nodes, id) ? state.live.document.nodes[id] : undefined;
}

/** A field of the primary selected topic alone. */
function topicField(key: keyof MapNode & string, label: StringKey, control: ControlKind, options?: readonly FieldOption[]): Field {
  return {
    scope: "topic",
    key,
    label,
    control,
    options,
    read: (state) => primaryTopic(state)?.[key],
    write(editor, value, target) {
      const id = target ?? editor.store.getState().live.primarySelection;
      if (id !== null) editor.run("updateNode", id, { [key]: value });
    },
  };
}

/**
 * A style field shown for the primary selected topic but written to every topic of the map in
 * one commit, so a map keeps one look; size-changing fields lay the map out again.
 */
function styleField(key: keyof MapNode & string, label: StringKey, control: ControlKind, options?: readonly FieldOption[]): Field {
  return {
    ...topicField(key, label, control, options),
    // Without a primary topic the node style tab shows only its hint, so nothing is written.
    write: (editor, value) => {
      if (primaryTopic(editor.store.getState())) editor.run("updateAllNodes", { [key]: value });
    },
  };
}

/** A text of the primary topic whose empty value is stored as null. */
function optionalText(key: "link" | "subtitle" | "note", control: ControlKind): Field {
  const base = topicField(key, key, control);
  return { ...base, write: (editor, value, target) => base.write(editor, value === "" ? null : value, target) };
}

function mapField(key: keyof MapDocument & string, label: StringKey, control: ControlKind, options?: readonly FieldOption[]): Field {
  return {
    scope: "map",
    key,
    label,
    control,
    options,
    read: (state) => state.live.document[key],
    write: (editor, value) => editor.run("updateFile", { [key]: value }),
  };
}

function settingField(key: keyof AppSettings & string, label: StringKey, control: ControlKind, options?: readonly FieldOption[]): Field {
  return {
    scope: "settings",
    key,
    label,
    control,
    options,
    read: (state) => state.settings[key],
    write: (editor, value) => editor.run("updateSettings", { [key]: value } as Partial<AppSettings>),
  };
}

const layoutOptions = LAYOUT_KEYS.map((label, value) => ({ value, label }));
const edgeStyleOptions = EDGE_STYLE_KEYS.map((label, value) => ({ value, label }));
const shapeOptions: readonly FieldOption[] = [
  { value: "rounded-rectangle", label: "roundedRectangle" },
  { value: "rectangle", label: "rectangle" },
  { value: "ellipse", label: "ellipse" },
];
const fitOptions: readonly FieldOption[] = [
  { value: "cover", label: "bgImageCover" },
  { value: "contain", label: "bgImageContain" },
  { value: "fill", label: "bgImageFill" },
];
const bgModeOptions: readonly FieldOption[] = [
  { value: "none", label: "bgNone" },
  { value: "color", label: "bgColor" },
  { value: "image", label: "bgImage" },
];
const numbers = (values: readonly number[], show: (v: number) => string = String): FieldOption[] =>
  values.map((value) => ({ value, text: show(value) }));
const languageOptions: readonly FieldOption[] = localeList.map(({ value, label }) => ({ value, text: label }));
const tabBarOptions: readonly FieldOption[] = [
  { value: "top", label: "tabBarTop" },
  { value: "left", label: "tabBarLeft" },
];

export const fields = {
  // The primary selected topic's texts (the notes tab).
  title: {
    ...topicField("text", "editNode", "text"),
    localLabel: { ja: "本文", en: "Text" },
    // An emptied title stores the new-topic text of the interface language, as the edit box does.
    write: (editor: Editor, value: unknown, target?: string) => {
      const id = target ?? editor.store.getState().live.primarySelection;
      const text = typeof value === "string" ? value : "";
      if (id !== null) editor.run("updateNode", id, { text: text === "" ? newTopicText(editor.deps()) : text });
    },
  } as Field,
  subtitle: optionalText("subtitle", "text"),
  link: optionalText("link", "text"),
  note: optionalText("note", "multiline"),
  // The node style tab: shown for the primary topic, written to every topic.
  borderColor: styleField("color", "borderColor", "color"),
  textColor: styleField("textColor", "textColor", "color"),
  fontSize: styleField("fontSize", "fontSize", "slider"),
  fontFamily: styleField("fontFamily", "fontFamily", "font"),
  borderWidth: styleField("borderWidth", "borderWidth", "slider"),
  shadow: styleField("hasShadow", "shadow", "toggle"),
  shape: styleField("shape", "nodeShape", "choice", shapeOptions),
  // The icon picker alone reaches only the primary topic; a second click on its icon clears it.
  icon: { ...topicField("icon", "icon", "icon"), write: (editor: Editor, value: unknown) => editor.run("toggleTopicIcon", String(value)) } as Field,

  // The map.
  layout: {
    ...mapField("layout", "layout", "choice", layoutOptions),
    // A layout from a control recentres the view like the ribbon's layout menu.
    write: (editor: Editor, value: unknown) => editor.run("applyLayout", Number(value)),
  } as Field,
  edgeStyle: {
    ...mapField("edgeStyle", "edgeStyle", "choice", edgeStyleOptions),
    write: (editor: Editor, value: unknown) => editor.run("setEdgeStyle", Number(value)),
  } as Field,
  lineWidth: mapField("lineWidth", "lineWidth", "slider"),
  spacingHorizontal: mapField("nodeSpacingH", "spacingHorizontal", "slider"),
  spacingVertical: mapField("nodeSpacingV", "spacingVertical", "slider"),
  handDrawnStyle: mapField("handDrawnStyle", "handDrawnStyle", "toggle"),
  branchFreeLayout: mapField("branchFreeLayout", "branchFreeLayout", "toggle"),
  siblingAlignment: mapField("siblingAlignment", "siblingAlignment", "toggle"),
  background: {
    ...mapField("bgMode", "background", "choice", bgModeOptions),
    write: (editor: Editor, value: unknown) => editor.run("setBackgroundMode", value as BgMode),
  } as Field,
  backgroundColor: mapField("bgColor", "bgColor", "color"),
  backgroundFit: mapField("bgImageFit", "bgImageFit", "choice", fitOptions),
  backgroundOpacity: mapField("bgImageOpacity", "bgImageOpacity", "slider"),

  // The settings.
  language: settingField("locale", "language", "choice", languageOptions),
  autoSave: settingField("autoSaveEnabled", "autoSave", "toggle"),
  autoSaveInterval: settingField("autoSaveIntervalSeconds", "autoSaveInterval", "choice", numbers([10, 30, 60, 120])),
  restoreLastSession: settingField("restoreLastSession", "restoreLastSession", "toggle"),
  backupEnabled: settingField("backupEnabled", "backupEnabled", "toggle"),
  backupInterval: settingField("backupIntervalSeconds", "backupInterval", "choice", numbers([30, 60, 120, 300])),
  backupMaxSnapshots: settingField("backupMaxSnapshots", "backupMaxSnapshots", "choice", numbers([10, 20, 50, 100])),
  singleKeyShortcuts: settingField("singleKeyShortcutsEnabled", "singleKeyShortcuts", "toggle"),
  tabBarPosition: settingField("tabBarPosition", "tabBarPosition", "choice", tabBarOptions),
  showTabBar: settingField("showTabBar", "showTabBar", "toggle"),
  showGrid: settingField("showGrid", "showGrid", "toggle"),
  performanceMode: settingField("performanceMode", "performanceMode", "toggle"),
  reduceMotion: settingField("reduceMotion", "reduceMotion", "toggle"),
  darkMode: settingField("darkMode", "darkMode", "toggle"),
  defaultLayout: settingField("defaultLayout", "defaultLayout", "choice", layoutOptions),
  defaultEdgeStyle: settingField("defaultEdgeStyle", "defaultEdgeStyle", "choice", edgeStyleOptions),
  defaultColor: settingField("defaultRootColor", "defaultColor", "color"),
  exportImageScale: settingField("exportImageScale", "exportImageScale", "choice", numbers([1, 1.5, 2, 3, 4], (v) => `${v}x`)),
  exportJpegQuality: settingField(
    "exportJpegQuality",
    "exportJpegQuality",
    "choice",
    numbers([0.7, 0.8, 0.9, 0.92, 0.95], (v) => `${Math.round(v * 100)}%`),
  ),
} satisfies Record<string, Field>;

export type FieldId = keyof typeof fields;

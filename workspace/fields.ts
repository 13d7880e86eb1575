// The field table: every control that edits one field (the format panel, the map settings, the
// settings dialog) is one row here: the field, its label key, the kind of control, how to read the
// value from the editor state and how to write it. A write goes through the command table, so a
// field edit is one commit (one undo step) like any other command.
import { EDGE_STYLE_KEYS, LAYOUT_KEYS, type MapDocument, type MapNode } from "../core/model";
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
  /** The value as stored, or undefined when there is nothing to edit (no topic selected). */
  read(state: EditorState): unknown;
  write(editor: Editor, value: unknown): void;
}

function primaryTopic(state: EditorState): MapNode | undefined {
  const id = state.live.primarySelection;
  return id !== null && Object.hasOwn(state.live.document.nodes, id) ? state.live.document.nodes[id] : undefined;
}

function topicField(key: keyof MapNode & string, label: StringKey, control: ControlKind, options?: readonly FieldOption[]): Field {
  return {
    scope: "topic",
    key,
    label,
    control,
    options,
    read: (state) => primaryTopic(state)?.[key],
    write(editor, value) {
      const id = editor.store.getState().live.primarySelection;
      if (id !== null) editor.run("updateNode", id, { [key]: value });
    },
  };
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
  // The primary selected topic.
  subtitle: topicField("subtitle", "subtitle", "text"),
  link: topicField("link", "link", "text"),
  note: topicField("note", "note", "multiline"),
  borderColor: topicField("color", "borderColor", "color"),
  textColor: topicField("textColor", "textColor", "color"),
  fontSize: topicField("fontSize", "fontSize", "number"),
  fontFamily: topicField("fontFamily", "fontFamily", "font"),
  borderWidth: topicField("borderWidth", "borderWidth", "slider"),
  shadow: topicField("hasShadow", "shadow", "toggle"),
  shape: topicField("shape", "nodeShape", "choice", shapeOptions),
  icon: topicField("icon", "icon", "icon"),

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
  background: mapField("bgMode", "background", "choice", bgModeOptions),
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

// The user's preferences: one AppSettings record, kept in memory by the store and persisted as
// compact JSON under "nodeloom_settings".
//
// At start (storage already open):
//   let settings = persistSettings(storage, loadSettings(storage)).settings;
// On every change (dialog, ribbon toggles, shortcut capture):
//   settings = persistSettings(storage, mergeSettings(settings, { darkMode: true })).settings;
// On reset:
//   settings = persistSettings(storage, defaultSettings()).settings;
//
// Texts are looked up in effectiveLocale(settings), which reads an empty or missing locale as "ja".
//
// persistSettings answers the record to keep in memory (its shortcut table normalised) and the
// outcome of the write; a failed write is ignored and the record in memory stays in force.
// Members that this program does not know are carried along and written back unchanged, and
// stored values are used as stored, without checking their type or range.

import { copyDefaultShortcuts, normalizeShortcuts, type ShortcutTable } from "./shortcuts";
import { settingsKey, type KeyValueStorage } from "./storage";

export interface AppSettings {
  /** Interface language; an empty or missing value counts as "ja". */
  locale: string;
  autoSaveEnabled: boolean;
  autoSaveIntervalSeconds: number;
  restoreLastSession: boolean;
  backupEnabled: boolean;
  /** Values below 10 act as 10. */
  backupIntervalSeconds: number;
  /** Values below 1 act as 1. */
  backupMaxSnapshots: number;
  singleKeyShortcutsEnabled: boolean;
  /** "top" or "left"; anything but "left" places the tab bar on top. */
  tabBarPosition: string;
  /** Anything but false counts as true. */
  showTabBar: boolean;
  showGrid: boolean;
  performanceMode: boolean;
  reduceMotion: boolean;
  /** Layout of new maps, 0–4. */
  defaultLayout: number;
  /** Edge style of new maps, 0–2. */
  defaultEdgeStyle: number;
  /** ArgbColor of the root of new maps. */
  defaultRootColor: number;
  /** 0 or missing acts as 2. */
  exportImageScale: number;
  /** 0 or missing acts as 0.92. */
  exportJpegQuality: number;
  shortcuts: ShortcutTable;
  darkMode: boolean;
}

/** The defaults, members in the order in which the record is written, with a fresh default table. */
export function defaultSettings(): AppSettings {
  return {
    locale: "ja",
    autoSaveEnabled: true,
    autoSaveIntervalSeconds: 30,
    restoreLastSession: true,
    backupEnabled: true,
    backupIntervalSeconds: 60,
    backupMaxSnapshots: 20,
    singleKeyShortcutsEnabled: true,
    tabBarPosition: "top",
    showTabBar: true,
    showGrid: false,
    performanceMode: false,
    reduceMotion: false,
    defaultLayout: 0,
    defaultEdgeStyle: 0,
    defaultRootColor: 4278221567,
    exportImageScale: 2,
    exportJpegQuality: 0.92,
    shortcuts: copyDefaultShortcuts(),
    darkMode: false,
  };
}

/** The locale to look texts up in: the stored one, or "ja" when it is empty, missing or not text. */
export function effectiveLocale(settings: Pick<AppSettings, "locale">): string {
  return typeof settings.locale === "string" && settings.locale !== "" ? settings.locale : "ja";
}

/** The same record with its shortcut table normalised; every other member is left as it is. */
export function normalizeSettings(settings: AppSettings): AppSettings {
  return { ...settings, shortcuts: normalizeShortcuts(settings.shortcuts) };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Reads the stored record: the defaults overwritten by every stored member, the stored bindings
 * laid over the default table, then normalised. Nothing stored, or anything unreadable (not JSON,
 * not an object), gives the defaults with the default table as it is.
 */
export function loadSettings(storage: KeyValueStorage): AppSettings {
  const text = storage.getItem(settingsKey);
  if (!text) return defaultSettings();
  try {
    const stored: unknown = JSON.parse(text);
    if (!isRecord(stored)) return defaultSettings();
    const record = { ...defaultSettings(), ...stored } as AppSettings;
    const storedShortcuts = isRecord(stored.shortcuts) ? stored.shortcuts : {};
    record.shortcuts = { ...copyDefaultShortcuts(), ...storedShortcuts } as ShortcutTable;
    return normalizeSettings(record);
  } catch {
    return defaultSettings();
  }
}

/** A member-wise merge of a change into the current record; members the change leaves undefined stay. */
export function mergeSettings(current: AppSettings, change: Partial<AppSettings>): AppSettings {
  const next = { ...current };
  for (const [member, value] of Object.entries(change)) {
    if (value !== undefined) (next as Record<string, unknown>)[member] = value;
  }
  return next;
}

export interface PersistedSettings {
  /** The record to hold in memory from now on. */
  settings: AppSettings;
  /** True once the record is stored; false when the write failed (the caller may ignore it). */
  written: Promise<boolean>;
}

/**
 * Runs after every change of the record, and once right after start. While normalising changes
 * the shortcut table, the normalised record replaces the one in memory and the step runs again;
 * once the table is stable the record is written. On a first start this replaces the default
 * table by its normalised form and then writes the complete record.
 */
export function persistSettings(storage: KeyValueStorage, settings: AppSettings): PersistedSettings {
  let current = settings;
  for (;;) {
    const normalized = normalizeSettings(current);
    if (JSON.stringify(normalized.shortcuts) !== JSON.stringify(current.shortcuts)) {
      current = normalized;
      continue;
    }
    return { settings: current, written: storage.setItem(settingsKey, JSON.stringify(normalized)) };
  }
}

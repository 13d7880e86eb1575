import { en } from "./en";
import type { StringKey, StringTable } from "./stringKeys";
import { stringTables } from "./stringTables";

/**
 * The table for a locale: its own, else the table of its language (the part before the first
 * "-", so "en-US" reads "en" and "zh-HK" reads "zh"), else English.
 */
export function tableForLocale(locale: string): StringTable {
  const own = stringTables.get(locale);
  if (own) return own;
  if (typeof locale === "string") {
    const dash = locale.indexOf("-");
    if (dash > 0) {
      const language = stringTables.get(locale.slice(0, dash));
      if (language) return language;
    }
  }
  return en;
}

/**
 * The interface text of `key` in `locale`. A key the chosen table lacks takes the English text;
 * a key no table holds is shown as the key itself. Called on every render, so it only looks up.
 */
export function translate(locale: string, key: StringKey): string {
  // typeof checks, not `in`: a key such as "toString" must not find Object.prototype's members.
  const text = tableForLocale(locale)[key];
  if (typeof text === "string") return text;
  const english: string | undefined = en[key];
  return typeof english === "string" ? english : key;
}

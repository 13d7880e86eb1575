/** Whether the locale takes the Japanese wording of texts that are not in the string tables. */
export function isJapaneseLocale(locale: string): boolean {
  return typeof locale === "string" && locale.startsWith("ja");
}

/**
 * The Japanese or the English wording of a text kept outside the tables, such as the format
 * panel's "本文" / "Text": Japanese when the locale begins with "ja", English for every other.
 */
export function jaOrEn<T>(locale: string, ja: T, en: T): T {
  return isJapaneseLocale(locale) ? ja : en;
}

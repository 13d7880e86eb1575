/**
 * The interface languages in the order of the language selector. `value` is what the settings
 * store as `locale`; `label` is the language's own name, shown in the selector.
 */
export const localeList = [
  { value: "ja", label: "日本語" },
  { value: "en", label: "English" },
  { value: "zh", label: "中文(简体)" },
  { value: "zh-TW", label: "中文(繁體)" },
  { value: "ko", label: "한국어" },
  { value: "fr", label: "Français" },
  { value: "es", label: "Español" },
  { value: "it", label: "Italiano" },
  { value: "ru", label: "Русский" },
  { value: "ar", label: "العربية" },
  { value: "th", label: "ไทย" },
  { value: "vi", label: "Tiếng Việt" },
  { value: "tl", label: "Tagalog" },
  { value: "de", label: "Deutsch" },
  { value: "pt-BR", label: "Português (Brasil)" },
  { value: "hi", label: "हिन्दी" },
  { value: "id", label: "Bahasa Indonesia" },
  { value: "tr", label: "Türkçe" },
  { value: "pl", label: "Polski" },
  { value: "nl", label: "Nederlands" },
  { value: "uk", label: "Українська" },
  { value: "fa", label: "فارسی" },
  { value: "ur", label: "اردو" },
  { value: "he", label: "עברית" },
  { value: "bn", label: "বাংলা" },
  { value: "ms", label: "Bahasa Melayu" },
  { value: "ta", label: "தமிழ்" },
  { value: "te", label: "తెలుగు" },
  { value: "mr", label: "मराठी" },
  { value: "sv", label: "Svenska" },
] as const;

export type Locale = (typeof localeList)[number]["value"];

/** The language of a fresh install, and of a settings record whose `locale` is empty or missing. */
export const defaultLocale: Locale = "ja";

/**
 * The locale the interface runs in for a stored `locale` value. An empty or missing value means
 * Japanese; `translate` on its own would read an empty locale as English, so callers pass the
 * settings' value through here first. Other values are kept as stored, known or not.
 */
export function effectiveLocale(locale: string | null | undefined): string {
  return typeof locale === "string" && locale !== "" ? locale : defaultLocale;
}

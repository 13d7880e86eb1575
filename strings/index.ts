export { translate, tableForLocale } from "./translate";
export { jaOrEn, isJapaneseLocale } from "./jaOrEn";
export { localeList, defaultLocale, effectiveLocale, type Locale } from "./localeList";
export { stringKeys, isStringKey, type StringKey } from "./stringKeys";

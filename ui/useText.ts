import { useEditor } from "../canvas/useEditor";
import { jaOrEn } from "../strings/jaOrEn";
import type { StringKey } from "../strings/stringKeys";
import { translate } from "../strings/translate";
import { effectiveLocale } from "../workspace/settings";

/** The interface texts in the language in force: `t(key)`, and `ja(日本語, English)` for fixed texts. */
export function useText() {
  const locale = useEditor((s) => effectiveLocale(s.settings));
  return {
    locale,
    t: (key: StringKey) => translate(locale, key),
    ja: <T,>(japanese: T, english: T) => jaOrEn(locale, japanese, english),
  };
}

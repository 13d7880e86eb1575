import { useEditor } from "../canvas/useEditor";
import { translate } from "../strings/translate";
import type { StringKey } from "../strings/stringKeys";
import { effectiveLocale } from "../workspace/settings";

/** The locale in force and a `translate` bound to it; the component re-renders when it changes. */
export function useText(): { locale: string; t: (key: StringKey) => string } {
  const locale = useEditor((s) => effectiveLocale(s.settings));
  return { locale, t: (key) => translate(locale, key) };
}

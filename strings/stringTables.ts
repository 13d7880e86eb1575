import { ar } from "./ar";
import { bn } from "./bn";
import { de } from "./de";
import { en } from "./en";
import { es } from "./es";
import { fa } from "./fa";
import { fr } from "./fr";
import { he } from "./he";
import { hi } from "./hi";
import { id } from "./id";
import { it } from "./it";
import { ja } from "./ja";
import type { StringTable } from "./stringKeys";
import { ko } from "./ko";
import type { Locale } from "./localeList";
import { mr } from "./mr";
import { ms } from "./ms";
import { nl } from "./nl";
import { pl } from "./pl";
import { ptBR } from "./ptBR";
import { ru } from "./ru";
import { sv } from "./sv";
import { ta } from "./ta";
import { te } from "./te";
import { th } from "./th";
import { tl } from "./tl";
import { tr } from "./tr";
import { uk } from "./uk";
import { ur } from "./ur";
import { vi } from "./vi";
import { zh } from "./zh";
import { zhTW } from "./zhTW";

const byLocale: Record<Locale, StringTable> = {
  ja,
  en,
  zh,
  "zh-TW": zhTW,
  ko,
  fr,
  es,
  it,
  ru,
  ar,
  th,
  vi,
  tl,
  de,
  "pt-BR": ptBR,
  hi,
  id,
  tr,
  pl,
  nl,
  uk,
  fa,
  ur,
  he,
  bn,
  ms,
  ta,
  te,
  mr,
  sv,
};

/**
 * The string table of each locale value. A Map, so a stored locale such as "constructor" finds no
 * table instead of a property of Object.prototype.
 */
export const stringTables: ReadonlyMap<string, StringTable> = new Map(Object.entries(byLocale));

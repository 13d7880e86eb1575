import { describe, expect, it } from "vitest";
import { en } from "./en";
import { ja } from "./ja";
import { localeList } from "./localeList";
import { englishTextKeys, stringKeys, untranslatedKeys, type StringKey } from "./stringKeys";
import { stringTables } from "./stringTables";

const translatedLocales = ["zh", "zh-TW", "ko", "fr", "es", "it", "ru", "ar", "th", "vi", "tl"];
const shortLocales = [
  "de", "pt-BR", "hi", "id", "tr", "pl", "nl", "uk", "fa", "ur", "he", "bn", "ms", "ta", "te", "mr", "sv",
];

function table(locale: string) {
  const found = stringTables.get(locale);
  if (!found) throw new Error(`no table for ${locale}`);
  return found;
}

describe("locale list", () => {
  it("offers the thirty languages in selector order, each with its own table", () => {
    expect(localeList.map((l) => l.value)).toEqual(["ja", "en", ...translatedLocales, ...shortLocales]);
    expect([...stringTables.keys()].sort()).toEqual(localeList.map((l) => l.value).sort());
  });
});

describe("complete tables", () => {
  it.each([
    { name: "ja", t: ja },
    { name: "en", t: en },
  ])("$name holds every key, in the order of the key list", ({ t }) => {
    expect(Object.keys(t)).toEqual([...stringKeys]);
    for (const key of stringKeys) expect(t[key].trim()).not.toBe("");
  });

  it.each([
    { key: "autoSaveInterval", ja: "保存間隔（秒）", en: "Interval (sec)" },
    { key: "findReplace", ja: "検索と置換", en: "Find & Replace" },
    { key: "bgImageFill", ja: "引き伸ばし", en: "Stretch" },
    { key: "bgNone", ja: "なし", en: "None" },
    { key: "homeDescription", ja: "新しいマインドマップを作成するか、開いているタブに戻って作業を続けます。", en: "Create a new mind map or resume work from an open tab." },
    { key: "unsavedSavePrompt", ja: "未保存の変更があります。保存しますか？", en: "You have unsaved changes. Save now?" },
  ] as { key: StringKey; ja: string; en: string }[])("$key reads exactly as written", ({ key, ja: jaText, en: enText }) => {
    expect(ja[key]).toBe(jaText);
    expect(en[key]).toBe(enText);
  });
});

describe("translated tables", () => {
  const missing = new Set<string>(untranslatedKeys);
  const english = new Set<string>(englishTextKeys);
  const ownKeys = stringKeys.filter((k) => !missing.has(k) && !english.has(k));

  it("split the keys 66 / 35 / 47", () => {
    expect([ownKeys.length, english.size, missing.size]).toEqual([66, 35, 47]);
  });

  it.each(translatedLocales)("%s holds its own 66 texts and the 35 English ones, nothing else", (locale) => {
    const t = table(locale);
    expect(Object.keys(t).sort()).toEqual([...ownKeys, ...englishTextKeys].sort());
    for (const key of englishTextKeys) expect(t[key]).toBe(en[key]);
    for (const key of ownKeys) {
      const text = t[key] ?? "";
      expect(text.trim(), key).toBe(text);
      expect(text, key).not.toBe("");
    }
    // The placeholder keeps the English ellipsis form of the search box.
    expect(t.searchPlaceholder).toBe(`${t.search}...`);
  });

  it.each([
    { locale: "zh", row: ["语言", "保存", "未命名思维导图", "搜索", "未找到结果", "节点数"] },
    { locale: "zh-TW", row: ["語言", "儲存", "未命名心智圖", "搜尋", "找不到結果", "節點數"] },
    { locale: "ko", row: ["언어", "저장", "제목 없음", "검색", "결과 없음", "노드 수"] },
    { locale: "fr", row: ["Langue", "Enregistrer", "Carte mentale sans titre", "Rechercher", "Aucun résultat", "Nœuds"] },
    { locale: "es", row: ["Idioma", "Guardar", "Mapa mental sin título", "Buscar", "Sin resultados", "Nodos"] },
    { locale: "it", row: ["Lingua", "Salva", "Mappa mentale senza titolo", "Cerca", "Nessun risultato", "Nodi"] },
    { locale: "ru", row: ["Язык", "Сохранить", "Без названия", "Поиск", "Нет результатов", "Узлы"] },
    { locale: "ar", row: ["اللغة", "حفظ", "خريطة ذهنية بدون عنوان", "بحث", "لا توجد نتائج", "العُقد"] },
    { locale: "th", row: ["ภาษา", "บันทึก", "แผนที่ความคิดไม่มีชื่อ", "ค้นหา", "ไม่พบผลลัพธ์", "โหนด"] },
    { locale: "vi", row: ["Ngôn ngữ", "Lưu", "Bản đồ tư duy chưa đặt tên", "Tìm kiếm", "Không có kết quả", "Nút"] },
    { locale: "tl", row: ["Wika", "I-save", "Walang pamagat", "Maghanap", "Walang resulta", "Mga node"] },
  ])("$locale matches its published row", ({ locale, row }) => {
    const t = table(locale);
    expect([t.language, t.save, t.untitled, t.search, t.noResults, t.statusNodes]).toEqual(row);
  });
});

describe("short tables", () => {
  const shortKeys = ["language", "file", "open", "save", "saveAs", "settings", "outline", "search"] as const;
  it.each([
    { locale: "de", row: ["Sprache", "Datei", "Offnen", "Speichern", "Speichern unter", "Einstellungen", "Gliederung", "Suchen"] },
    { locale: "pt-BR", row: ["Idioma", "Arquivo", "Abrir", "Salvar", "Salvar como", "Configuracoes", "Estrutura", "Buscar"] },
    { locale: "hi", row: ["भाषा", "फ़ाइल", "खोलें", "सेव करें", "इस नाम से सेव करें", "सेटिंग्स", "आउटलाइन", "खोजें"] },
    { locale: "id", row: ["Bahasa", "Berkas", "Buka", "Simpan", "Simpan Sebagai", "Pengaturan", "Outline", "Cari"] },
    { locale: "tr", row: ["Dil", "Dosya", "Ac", "Kaydet", "Farkli Kaydet", "Ayarlar", "Anahat", "Ara"] },
    { locale: "pl", row: ["Jezyk", "Plik", "Otworz", "Zapisz", "Zapisz jako", "Ustawienia", "Konspekt", "Szukaj"] },
    { locale: "nl", row: ["Taal", "Bestand", "Openen", "Opslaan", "Opslaan als", "Instellingen", "Overzicht", "Zoeken"] },
    { locale: "uk", row: ["Мова", "Файл", "Відкрити", "Зберегти", "Зберегти як", "Налаштування", "Структура", "Пошук"] },
    { locale: "fa", row: ["زبان", "فایل", "باز کردن", "ذخیره", "ذخیره به عنوان", "تنظیمات", "طرح کلی", "جستجو"] },
    { locale: "ur", row: ["زبان", "فائل", "کھولیں", "محفوظ کریں", "بطور محفوظ کریں", "ترتیبات", "خاکہ", "تلاش"] },
    { locale: "he", row: ["שפה", "קובץ", "פתח", "שמור", "שמור בשם", "הגדרות", "מתאר", "חיפוש"] },
    { locale: "bn", row: ["ভাষা", "ফাইল", "খুলুন", "সংরক্ষণ", "নতুন নামে সংরক্ষণ", "সেটিংস", "আউটলাইন", "অনুসন্ধান"] },
    { locale: "ms", row: ["Bahasa", "Fail", "Buka", "Simpan", "Simpan Sebagai", "Tetapan", "Rangka", "Cari"] },
    { locale: "ta", row: ["மொழி", "கோப்பு", "திற", "சேமி", "வேறு பெயரில் சேமி", "அமைப்புகள்", "வடிவமைப்பு", "தேடு"] },
    { locale: "te", row: ["భాష", "ఫైల్", "తెరువు", "సేవ్ చేయి", "ఇలా సేవ్ చేయి", "సెట్టింగ్స్", "అవుట్లైన్", "శోధించు"] },
    { locale: "mr", row: ["भाषा", "फाइल", "उघडा", "जतन करा", "नाव देऊन जतन करा", "सेटिंग्ज", "रूपरेखा", "शोधा"] },
    { locale: "sv", row: ["Sprak", "Fil", "Oppna", "Spara", "Spara som", "Installningar", "Disposition", "Sok"] },
  ])("$locale is the English table with its eight texts replaced", ({ locale, row }) => {
    const expected: Record<string, string> = { ...en };
    shortKeys.forEach((key, i) => (expected[key] = row[i]));
    expect(table(locale)).toEqual(expected);
  });
});

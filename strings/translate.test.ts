import { describe, expect, it } from "vitest";
import { jaOrEn } from "./jaOrEn";
import { effectiveLocale } from "./localeList";
import { stringKeys, type StringKey } from "./stringKeys";
import { translate } from "./translate";

describe("translate", () => {
  it.each([
    { name: "Japanese", locale: "ja", key: "save", expected: "保存" },
    { name: "a translated table", locale: "fr", key: "save", expected: "Enregistrer" },
    { name: "a key the translated table leaves out", locale: "fr", key: "importFile", expected: "Import" },
    { name: "a key a short table leaves in English", locale: "de", key: "undo", expected: "Undo" },
    { name: "a language without a table", locale: "pt", key: "save", expected: "Save" },
    { name: "a regional table of its own", locale: "pt-BR", key: "save", expected: "Salvar" },
    { name: "a region of English", locale: "en-GB", key: "file", expected: "File" },
    { name: "a locale that names no table", locale: "xx-YY", key: "file", expected: "File" },
    { name: "a region of Japanese", locale: "ja-JP", key: "save", expected: "保存" },
    { name: "Chinese", locale: "zh", key: "file", expected: "文件" },
    { name: "a Chinese region without a table of its own", locale: "zh-HK", key: "file", expected: "文件" },
    { name: "Taiwan's own table, not the Chinese one", locale: "zh-TW", key: "file", expected: "檔案" },
    { name: "an English text carried by the Chinese table", locale: "zh", key: "tabPageStyle", expected: "Page Style" },
    { name: "only the first part of a longer tag", locale: "zh-Hant-HK", key: "open", expected: "打开" },
    { name: "an empty locale", locale: "", key: "file", expected: "File" },
    { name: "a locale that is only a dash", locale: "-ja", key: "file", expected: "File" },
    { name: "a locale named like an Object member", locale: "constructor", key: "file", expected: "File" },
    { name: "a key no table holds", locale: "ja", key: "noSuchKey", expected: "noSuchKey" },
    { name: "a key named like an Object member", locale: "ja", key: "toString", expected: "toString" },
    { name: "an Object member key in a short table", locale: "de", key: "constructor", expected: "constructor" },
  ])("$name: translate($locale, $key) is $expected", ({ locale, key, expected }) => {
    expect(translate(locale, key as StringKey)).toBe(expected);
  });

  it("reads the ribbon tabs in English and the file group in Chinese with locale zh", () => {
    const labels = (["tabStart", "tabInsert", "tabPageStyle", "tabView", "file"] as const).map((k) => translate("zh", k));
    expect(labels).toEqual(["Start", "Insert", "Page Style", "View", "文件"]);
  });

  it("reads an empty or missing stored locale as Japanese", () => {
    expect(translate(effectiveLocale(""), "save")).toBe("保存");
    expect(translate(effectiveLocale(undefined), "save")).toBe("保存");
    expect(effectiveLocale("en-GB")).toBe("en-GB");
  });
});

describe("jaOrEn", () => {
  it.each([
    { locale: "ja", expected: "本文" },
    { locale: "ja-JP", expected: "本文" },
    { locale: "en", expected: "Text" },
    { locale: "zh", expected: "Text" },
    { locale: "", expected: "Text" },
    { locale: "xja", expected: "Text" },
  ])("gives $expected for locale '$locale'", ({ locale, expected }) => {
    expect(jaOrEn(locale, "本文", "Text")).toBe(expected);
  });
});

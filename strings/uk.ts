import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "uk" table: English with the file commands, settings, outline, search and language translated. */
export const uk: CompleteTable = {
  ...en,
  language: "Мова",
  file: "Файл",
  open: "Відкрити",
  save: "Зберегти",
  saveAs: "Зберегти як",
  settings: "Налаштування",
  outline: "Структура",
  search: "Пошук",
};

import { en } from "./en";
import type { CompleteTable } from "./stringKeys";

/** The "pt-BR" table: English with the file commands, settings, outline, search and language translated. */
export const ptBR: CompleteTable = {
  ...en,
  language: "Idioma",
  file: "Arquivo",
  open: "Abrir",
  save: "Salvar",
  saveAs: "Salvar como",
  settings: "Configuracoes",
  outline: "Estrutura",
  search: "Buscar",
};

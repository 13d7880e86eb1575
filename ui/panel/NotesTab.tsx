import { useEditor } from "../../canvas/useEditor";
import { jaOrEn } from "../../strings/jaOrEn";
import { fields } from "../../workspace/fields";
import { useText } from "../useLocale";
import { PanelText } from "./controls";

/** The primary topic's title, link, subtitle and note. */
export function NotesTab() {
  const { t, locale } = useText();
  const primary = useEditor((s) => (s.live.primarySelection !== null && Object.hasOwn(s.live.document.nodes, s.live.primarySelection) ? s.live.primarySelection : null));
  if (primary === null) return <p className="panel-hint">{t("selectNode")}</p>;
  return (
    <>
      <PanelText field={fields.title} label={jaOrEn(locale, "本文", "Text")} placeholder={jaOrEn(locale, "テキストを入力", "Enter text")} />
      <PanelText field={fields.link} label={t("link")} placeholder="https://..." />
      <PanelText field={fields.subtitle} label={t("subtitle")} placeholder="..." />
      <PanelText field={fields.note} label={t("note")} placeholder="..." multiline />
    </>
  );
}

import { useDerived, useEditor, useEditorObject } from "../../canvas/useEditor";
import { useText } from "../useText";
import { Dialog } from "./Dialog";

/** Find and replace over topic titles. */
export function FindDialog() {
  const editor = useEditorObject();
  const { t } = useText();
  const search = useEditor((s) => s.search);
  const hits = useDerived((store) => store.searchHits());
  const current = Math.min(search.current, Math.max(0, hits.length - 1));
  const button = (label: string, className: string, id: "searchPrev" | "searchNext" | "replaceOne" | "replaceAll") => (
    <button type="button" className={className} onClick={() => editor.run(id)}>
      {label}
    </button>
  );
  return (
    <Dialog title={t("findReplace")}>
      <input
        className="dialog-input"
        autoFocus
        placeholder={t("searchPlaceholder")}
        value={search.query}
        onChange={(e) => editor.run("setSearchQuery", e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) editor.run("searchNext");
        }}
      />
      <input
        className="dialog-input"
        placeholder={t("replaceWith")}
        value={search.replacement}
        onChange={(e) => editor.run("setReplacement", e.currentTarget.value)}
      />
      {search.query !== "" && hits.length === 0 && <div className="dialog-hint">{t("noResults")}</div>}
      {hits.length > 0 && (
        <div className="dialog-row">
          <span className="find-position">
            {current + 1} / {hits.length}
          </span>
          <span className="dialog-buttons">
            {button(t("prev"), "button-secondary", "searchPrev")}
            {button(t("next"), "button-secondary", "searchNext")}
            {button(t("replace"), "button-secondary", "replaceOne")}
            {button(t("replaceAll"), "button-primary", "replaceAll")}
          </span>
        </div>
      )}
    </Dialog>
  );
}

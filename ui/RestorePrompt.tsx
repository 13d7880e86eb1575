import { useEditor, useEditorObject } from "../canvas/useEditor";
import { jaOrEn } from "../strings/jaOrEn";
import { translate } from "../strings/translate";
import { RESTORE_PROMPT } from "../workspace/restoreBackup";
import { effectiveLocale } from "../workspace/settings";

/** Asks before the map is replaced by its latest backup. A click on the backdrop keeps the map. */
export function RestorePrompt() {
  const editor = useEditorObject();
  const open = useEditor((s) => s.dialog === RESTORE_PROMPT);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  if (!open) return null;
  const keep = () => editor.run("answerRestorePrompt", false);
  return (
    <div className="modal-backdrop" onClick={keep}>
      <div className="modal-dialog restore-prompt" role="dialog" aria-modal="true" onClick={(e) => e.stopPropagation()}>
        <h2 className="modal-heading">{translate(locale, "backupRestoreLatest")}</h2>
        <p className="modal-message">
          {jaOrEn(
            locale,
            "このマップを最新のバックアップで置き換えますか？ 今の状態は先にバックアップされています。",
            "Replace this map with its latest backup? Its current state has been backed up first.",
          )}
        </p>
        <div className="modal-buttons">
          <button type="button" className="modal-button secondary" data-choice="keep" onClick={keep}>
            {translate(locale, "cancel")}
          </button>
          <button type="button" className="modal-button primary" data-choice="restore" onClick={() => editor.run("answerRestorePrompt", true)}>
            {translate(locale, "backupRestoreLatest")}
          </button>
        </div>
      </div>
    </div>
  );
}

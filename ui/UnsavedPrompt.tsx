import { useEffect } from "react";
import { useEditor, useEditorObject } from "../canvas/useEditor";
import { jaOrEn } from "../strings/jaOrEn";
import { translate } from "../strings/translate";
import { CHOOSE_FILE_PROMPT, UNSAVED_PROMPT } from "../workspace/fileCommands";
import { effectiveLocale } from "../workspace/settings";

/**
 * The two modal dialogs of the file flows: the unsaved-changes prompt (cancel, discard, save), and
 * the request for one more click when the file chooser can no longer open by itself after a long
 * save. A click on the dimmed backdrop cancels; clicks inside the dialog do not.
 */
export function UnsavedPrompt() {
  const editor = useEditorObject();
  const dialog = useEditor((s) => s.dialog);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  // A flow still waiting when the interface goes away receives "cancel".
  useEffect(
    () => () => {
      if (editor.store.getState().dialog === UNSAVED_PROMPT) editor.run("answerUnsavedPrompt", "cancel");
      if (editor.store.getState().dialog === CHOOSE_FILE_PROMPT) editor.run("answerChooseFilePrompt", false);
    },
    [editor],
  );
  if (dialog !== UNSAVED_PROMPT && dialog !== CHOOSE_FILE_PROMPT) return null;
  const unsaved = dialog === UNSAVED_PROMPT;
  const cancel = () =>
    unsaved ? editor.run("answerUnsavedPrompt", "cancel") : editor.run("answerChooseFilePrompt", false);
  return (
    <div className="modal-backdrop" onClick={cancel}>
      <div
        className="modal-dialog unsaved-prompt"
        role="dialog"
        aria-modal="true"
        data-dialog={dialog}
        onClick={(e) => e.stopPropagation()}
      >
        <h2 className="modal-heading">
          {unsaved ? translate(locale, "unsaved") : jaOrEn(locale, "ファイルを選択", "Choose a file")}
        </h2>
        <p className="modal-message">
          {unsaved
            ? translate(locale, "unsavedSavePrompt")
            : jaOrEn(locale, "保存しました。開くファイルを選んでください。", "The map was saved. Choose the file to open.")}
        </p>
        <div className="modal-buttons">
          <button type="button" className="modal-button secondary" data-choice="cancel" onClick={cancel}>
            {translate(locale, "cancel")}
          </button>
          {unsaved ? (
            <>
              <button type="button" className="modal-button secondary" data-choice="discard" onClick={() => editor.run("answerUnsavedPrompt", "discard")}>
                {translate(locale, "discard")}
              </button>
              <button type="button" className="modal-button primary" data-choice="save" onClick={() => editor.run("answerUnsavedPrompt", "save")}>
                {translate(locale, "save")}
              </button>
            </>
          ) : (
            <button type="button" className="modal-button primary" data-choice="choose" onClick={() => editor.run("answerChooseFilePrompt", true)}>
              {jaOrEn(locale, "ファイルを選択…", "Choose file…")}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

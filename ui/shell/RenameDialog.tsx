import { useState } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { useText } from "../useText";
import { Dialog } from "./Dialog";

/** Renames the map: Enter or Apply stores the trimmed name; Cancel and the backdrop keep the old one. */
export function RenameDialog() {
  const editor = useEditorObject();
  const { t } = useText();
  const fileName = useEditor((s) => s.live.document.fileName);
  const [name, setName] = useState(fileName !== "" ? fileName : t("untitled"));
  return (
    <Dialog title={t("rename")}>
      <input
        className="dialog-input"
        autoFocus
        value={name}
        onChange={(e) => setName(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && !e.nativeEvent.isComposing) editor.run("renameMap", name);
        }}
      />
      <div className="dialog-actions">
        <button type="button" className="button-secondary" onClick={() => editor.run("closeDialog")}>
          {t("cancel")}
        </button>
        <button type="button" className="button-primary" onClick={() => editor.run("renameMap", name)}>
          {t("apply")}
        </button>
      </div>
    </Dialog>
  );
}

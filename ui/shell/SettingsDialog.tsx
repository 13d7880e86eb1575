import { useRef } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { argbToCss, EDGE_STYLE_KEYS } from "../../core/model";
import type { StringKey } from "../../strings/stringKeys";
import { fields, type Field, type FieldId } from "../../workspace/fields";
import { shortcutLabelKey } from "../../workspace/labelKeys";
import { bindingText, shortcutActionIds } from "../../workspace/shortcuts";
import { CommitSlider } from "../controls/CommitSlider";
import { useText } from "../useText";
import { Dialog } from "./Dialog";

/** The root colours offered for new maps: the default blue, then the default branch palette. */
const ROOT_COLORS = [0xff007aff, 0xffff6b6b, 0xff4ecdc4, 0xff45b7d1, 0xff96ceb4, 0xffffd93d, 0xffb19cd9, 0xff6bcb77, 0xffff8c42];

interface Section {
  id: string;
  heading: StringKey;
  fields: FieldId[];
}

const SECTIONS: Section[] = [
  {
    id: "settings-section-general",
    heading: "generalSettings",
    fields: ["language", "autoSave", "autoSaveInterval", "tabBarPosition", "restoreLastSession", "singleKeyShortcuts", "showGrid", "performanceMode", "darkMode"],
  },
  { id: "settings-section-accessibility", heading: "accessibility", fields: ["reduceMotion"] },
  { id: "settings-section-backup", heading: "backupEnabled", fields: ["backupEnabled", "backupInterval", "backupMaxSnapshots"] },
  { id: "settings-section-defaults", heading: "defaultValues", fields: ["defaultLayout", "defaultEdgeStyle"] },
  { id: "settings-section-layout", heading: "layout", fields: [] },
  { id: "settings-section-export", heading: "exportSettings", fields: ["exportImageScale", "exportJpegQuality"] },
  { id: "settings-section-shortcuts", heading: "shortcuts", fields: [] },
];

function FieldRow({ field }: { field: Field }) {
  const editor = useEditorObject();
  const { t } = useText();
  const value = useEditor((s) => field.read(s));
  if (field.control === "toggle") {
    return (
      <label className="check-row">
        <span>{t(field.label)}</span>
        <input type="checkbox" checked={value === true} onChange={(e) => field.write(editor, e.currentTarget.checked)} />
      </label>
    );
  }
  const options = field.options ?? [];
  // A stored value outside the choices is shown as it is, never as the first choice.
  const known = options.some((o) => o.value === value);
  return (
    <label className="check-row">
      <span>{t(field.label)}</span>
      <select
        className="settings-select"
        value={String(value ?? "")}
        onChange={(e) => {
          const chosen = options.find((o) => String(o.value) === e.currentTarget.value);
          if (chosen) field.write(editor, chosen.value);
        }}
      >
        {!known && <option value={String(value ?? "")}>{String(value ?? "")}</option>}
        {options.map((o) => (
          <option key={String(o.value)} value={String(o.value)}>
            {o.label ? t(o.label) : o.text}
          </option>
        ))}
      </select>
    </label>
  );
}

/** Every setting, the map's edge style, line width and spacing, the shortcut table and the backups. */
export function SettingsDialog() {
  const editor = useEditorObject();
  const { t } = useText();
  const content = useRef<HTMLDivElement>(null);
  const settings = useEditor((s) => s.settings);
  const doc = useEditor((s) => s.live.document);
  const capture = useEditor((s) => s.shortcutCapture);
  const backupCount = useEditor((s) => s.workspace.backupCount);
  const jump = (id: string) => content.current?.querySelector(`#${id}`)?.scrollIntoView({ behavior: "smooth", block: "start" });
  const tabBarValue = settings.tabBarPosition === "left" ? "left" : "top";

  return (
    <Dialog title={t("settings")} className="settings-dialog">
      <div className="settings-body">
        <nav className="settings-nav">
          {SECTIONS.map((section) => (
            <button key={section.id} type="button" onClick={() => jump(section.id)}>
              {t(section.heading)}
            </button>
          ))}
        </nav>
        <div className="settings-content" ref={content}>
          {SECTIONS.map((section) => (
            <section key={section.id} id={section.id} className="settings-section">
              <h3>{t(section.heading)}</h3>
              {section.fields.map((id) =>
                id === "tabBarPosition" ? (
                  <FieldRow key={id} field={{ ...fields.tabBarPosition, read: () => tabBarValue }} />
                ) : (
                  <FieldRow key={id} field={fields[id]} />
                ),
              )}
              {section.id === "settings-section-backup" && (
                <>
                  <div className="check-row">
                    <span>{t("backupCount")}</span>
                    <code className="backup-count">{backupCount}</code>
                  </div>
                  <div className="settings-buttons">
                    <button type="button" className="button-secondary" onClick={() => editor.run("restoreLatestBackup")}>
                      {t("backupRestoreLatest")}
                    </button>
                    <button type="button" className="button-secondary" onClick={() => editor.run("clearBackups")}>
                      {t("backupClear")}
                    </button>
                  </div>
                </>
              )}
              {section.id === "settings-section-defaults" && (
                <div className="check-row">
                  <span>{t("defaultColor")}</span>
                  <span className="color-row">
                    {ROOT_COLORS.map((color) => (
                      <button
                        key={color}
                        type="button"
                        className={settings.defaultRootColor === color ? "color-dot active" : "color-dot"}
                        style={{ background: argbToCss(color) }}
                        aria-label={argbToCss(color)}
                        onClick={() => editor.run("updateSettings", { defaultRootColor: color })}
                      />
                    ))}
                  </span>
                </div>
              )}
              {section.id === "settings-section-layout" && (
                <>
                  <label className="check-row">
                    <span>{t("edgeStyle")}</span>
                    <select
                      className="settings-select"
                      value={String(doc.edgeStyle)}
                      onChange={(e) => editor.run("setMapMembers", { edgeStyle: Number(e.currentTarget.value) })}
                    >
                      {EDGE_STYLE_KEYS.map((key, value) => (
                        <option key={key} value={String(value)}>
                          {t(key)}
                        </option>
                      ))}
                    </select>
                  </label>
                  <CommitSlider label={t("lineWidth")} value={doc.lineWidth} min={1} max={6} onCommit={(v) => editor.run("setMapMembers", { lineWidth: v })} />
                  <CommitSlider
                    label={t("spacingHorizontal")}
                    value={doc.nodeSpacingH}
                    min={100}
                    max={400}
                    onCommit={(v) => editor.run("setMapMembers", { nodeSpacingH: v })}
                  />
                  <CommitSlider
                    label={t("spacingVertical")}
                    value={doc.nodeSpacingV}
                    min={30}
                    max={150}
                    onCommit={(v) => editor.run("setMapMembers", { nodeSpacingV: v })}
                  />
                </>
              )}
              {section.id === "settings-section-shortcuts" && (
                <>
                  {shortcutActionIds.map((action) => (
                    <div key={action} className="check-row shortcut-row" data-action={action}>
                      <span>{t(shortcutLabelKey(action)!)}</span>
                      <span className="shortcut-binding">
                        <code>{bindingText(settings.shortcuts[action])}</code>
                        <button
                          type="button"
                          className={capture.action === action ? "button-secondary capturing" : "button-secondary"}
                          onMouseDown={(e) => e.preventDefault()}
                          onClick={() => editor.run("captureShortcut", action)}
                        >
                          {t("shortcutChange")}
                        </button>
                      </span>
                    </div>
                  ))}
                  {capture.hint && <div className="dialog-hint">{t(capture.hint)}</div>}
                </>
              )}
            </section>
          ))}
        </div>
      </div>
      <div className="dialog-actions settings-footer">
        <button type="button" className="button-secondary" onClick={() => editor.run("resetSettings")}>
          {t("reset")}
        </button>
        <span className="flex-gap" />
        <button type="button" className="button-secondary" onClick={() => editor.run("closeDialog")}>
          {t("cancel")}
        </button>
        <button type="button" className="button-primary" onClick={() => editor.run("closeDialog")}>
          {t("apply")}
        </button>
      </div>
    </Dialog>
  );
}

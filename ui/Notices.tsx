import "./fileFlows.css";
import { useEditor, useEditorObject } from "../canvas/useEditor";
import { closeNoticeLabel, noticeText } from "../workspace/notices";
import { effectiveLocale } from "../workspace/settings";

/**
 * The notice area at the bottom of the window: what failed and where a fallback copy went, files
 * refused, exports drawn smaller than asked. Each notice stays until the user closes it.
 */
export function Notices() {
  const editor = useEditorObject();
  const notices = useEditor((s) => s.notices);
  const locale = useEditor((s) => effectiveLocale(s.settings));
  if (notices.length === 0) return null;
  return (
    <div className="notice-area" role="status" aria-live="polite">
      {notices.map((notice) => (
        <div key={notice.id} className={`notice notice-${notice.kind}`} data-kind={notice.kind}>
          <span className="notice-text">{noticeText(notice, locale)}</span>
          <button type="button" className="notice-close" onClick={() => editor.run("dismissNotice", notice.id)}>
            {closeNoticeLabel(locale)}
          </button>
        </div>
      ))}
    </div>
  );
}

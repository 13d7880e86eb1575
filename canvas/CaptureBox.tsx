import { useEffect, useLayoutEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { JUST_COMPOSED_MS } from "./EditBox";
import { useEditor, useEditorObject } from "./useEditor";

interface Props {
  fontSize: number;
  fontFamily: string;
  /** The topic the box lies over; null while no topic takes typing (the box then only keeps the focus). */
  topicId: string | null;
}

/** True for a focused element where the user types: a text field, a list, editable content. */
export function isTextField(el: Element | null): boolean {
  if (!el || el.classList.contains("capture-box")) return false;
  const tag = el.tagName;
  // Controls marked as keeping their keys (the panel's colour swatches and font list) take Enter,
  // Space and the arrows themselves while they hold the focus.
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT" || (el as HTMLElement).isContentEditable ||
    el.closest("[data-own-keys]") !== null;
}

/**
 * The invisible single-line field over the primary selected topic that catches typing, so that
 * typing on a selected topic replaces its title at once, input-method composition included. It
 * shows only while it holds text or a composition runs; Enter and leaving it store the text,
 * Escape drops it. It takes the focus when it comes over a topic, but never from another text
 * field. While no topic takes typing (none selected, or the selected one in its edit box) the
 * field stays, read-only and unseen, and keeps the focus it has: moving the focus away and back
 * costs the web view more than the rest of a selection change.
 */
export function CaptureBox({ fontSize, fontFamily, topicId }: Props) {
  const editor = useEditorObject();
  const text = useEditor((s) => s.typing.capture);
  const showing = useEditor((s) => s.typing.capture !== "" || s.typing.composing);
  const ref = useRef<HTMLInputElement>(null);
  const marks = useRef({ composing: false, justComposed: false, refocusing: false, timer: 0 as ReturnType<typeof setTimeout> | 0 });

  // The field's text follows the store's; typing changes both alike, so this writes only when the
  // store changed it (emptied after Enter or Escape, say). WebKit spends some 25 ms more on a
  // focused field whose text is changed by script than on one that is blurred first and focused
  // again, so such a field is written unfocused. Never during a composition, which a blur ends.
  useLayoutEffect(() => {
    const el = ref.current;
    if (el === null || el.value === text) return;
    const m = marks.current;
    const refocus = document.activeElement === el && el.value !== "" && !m.composing;
    if (refocus) {
      m.refocusing = true;
      el.blur();
    }
    try {
      el.value = text;
    } finally {
      if (refocus) {
        el.focus({ preventScroll: true });
        m.refocusing = false;
      }
    }
  }, [text]);

  useEffect(() => {
    if (topicId === null) return;
    const frame = requestAnimationFrame(() => {
      if (isTextField(document.activeElement)) return;
      editor.run("captureCancel");
      if (document.activeElement !== ref.current) ref.current?.focus({ preventScroll: true });
    });
    return () => cancelAnimationFrame(frame);
  }, [editor, topicId]);
  useEffect(() => {
    const m = marks.current;
    return () => {
      if (m.timer) clearTimeout(m.timer);
    };
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const m = marks.current;
    if (e.nativeEvent.isComposing || e.keyCode === 229 || m.composing) return;
    if (e.key === "Enter") {
      e.preventDefault();
      // The Enter that confirmed a conversion does not store the text as well.
      if (m.justComposed) {
        m.justComposed = false;
        return;
      }
      editor.run("captureCommit");
    } else if (e.key === "Escape") {
      e.preventDefault();
      editor.run("captureCancel");
    }
  };

  const style: CSSProperties = { fontSize, fontFamily, opacity: showing && topicId !== null ? 1 : 0 };
  return (
    <input
      ref={ref}
      className="capture-box"
      readOnly={topicId === null}
      spellCheck={false}
      autoComplete="off"
      style={style}
      onChange={(e) => editor.run("typeInCapture", e.currentTarget.value, marks.current.composing)}
      onKeyDown={onKeyDown}
      onCompositionStart={(e) => {
        marks.current.composing = true;
        editor.run("typeInCapture", e.currentTarget.value, true);
      }}
      onCompositionEnd={(e) => {
        const m = marks.current;
        // WebKit sends two composition ends for one commit: the text comes from the field, so
        // neither doubles nor drops a character.
        m.composing = false;
        m.justComposed = true;
        if (m.timer) clearTimeout(m.timer);
        m.timer = setTimeout(() => (m.justComposed = false), JUST_COMPOSED_MS);
        editor.run("typeInCapture", e.currentTarget.value, false);
      }}
      onBlur={() => {
        if (!marks.current.refocusing) editor.run("captureCommit");
      }}
    />
  );
}

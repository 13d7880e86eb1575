import { useLayoutEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { useEditor, useEditorObject } from "./useEditor";

/** How long after a composition ends an Enter still counts as the input method's confirmation. */
export const JUST_COMPOSED_MS = 100;

interface Props {
  fontSize: number;
  fontFamily: string;
}

/**
 * The multi-line field that takes the place of a topic's title row while the title is edited.
 * Enter stores, Shift+Enter breaks the line, Escape keeps the old title, and leaving the field
 * stores. An Enter that belongs to a composition, or that arrives within a moment of one ending
 * (some input methods send the confirming Enter after the composition), is the input method's.
 */
export function EditBox({ fontSize, fontFamily }: Props) {
  const editor = useEditorObject();
  const text = useEditor((s) => s.typing.edit ?? "");
  const ref = useRef<HTMLTextAreaElement>(null);
  const marks = useRef({ justComposed: false, cancelled: false, timer: 0 as ReturnType<typeof setTimeout> | 0 });

  useLayoutEffect(() => {
    const el = ref.current!;
    el.focus({ preventScroll: true });
    const at = el.value.length;
    el.setSelectionRange(at, at);
    const current = marks.current;
    return () => {
      if (current.timer) clearTimeout(current.timer);
      // A focused text field taken out of the page costs WebKit some 40 ms more than one that
      // gave the focus up first, at the end of every edit; the field lets it go before it leaves.
      // Removal fires no blur, so the blur here must not store the text either.
      if (document.activeElement === el) {
        current.cancelled = true;
        el.blur();
      }
    };
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    e.stopPropagation();
    const m = marks.current;
    if (e.key === "Enter" && !e.shiftKey && m.justComposed) {
      e.preventDefault();
      m.justComposed = false;
      return;
    }
    if (e.key === "Escape") {
      if (e.nativeEvent.isComposing) return; // Escape cancels the composition, not the edit.
      e.preventDefault();
      m.cancelled = true;
      editor.run("cancelEditing");
      return;
    }
    if (e.key === "Enter" && !e.shiftKey) {
      if (e.nativeEvent.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      editor.run("commitEditing");
    }
  };

  const style: CSSProperties = { fontSize, fontFamily, lineHeight: 1.35, minHeight: Math.max(24, 2 * 1.35 * fontSize) };
  return (
    <textarea
      ref={ref}
      className="edit-box"
      rows={2}
      cols={20}
      value={text}
      placeholder="..."
      spellCheck={false}
      style={style}
      onChange={(e) => editor.run("typeInEditBox", e.currentTarget.value)}
      onKeyDown={onKeyDown}
      onCompositionEnd={() => {
        const m = marks.current;
        m.justComposed = true;
        if (m.timer) clearTimeout(m.timer);
        m.timer = setTimeout(() => (m.justComposed = false), JUST_COMPOSED_MS);
      }}
      onBlur={() => {
        if (!marks.current.cancelled) editor.run("commitEditing");
      }}
    />
  );
}

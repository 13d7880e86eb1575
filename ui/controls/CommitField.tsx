import { useEffect, useRef, useState, type CSSProperties } from "react";

interface Props {
  value: string;
  /** Stores the text: on Enter (single-line), when the field loses the focus, and after a composition. */
  onCommit: (text: string) => void;
  multiline?: boolean;
  placeholder?: string;
  autoFocus?: boolean;
  className?: string;
  style?: CSSProperties;
  ariaLabel?: string;
}

/**
 * A text field whose text is stored as one change, never per keystroke: when the user presses
 * Enter (single-line fields), leaves the field, or finishes a composition of an input method. While
 * a composition runs nothing is stored, so one typed word through an input method is one undo
 * step. The field shows the stored value again whenever it changes from outside.
 */
export function CommitField({ value, onCommit, multiline, placeholder, autoFocus, className, style, ariaLabel }: Props) {
  const [text, setText] = useState(value);
  const composing = useRef(false);
  const last = useRef(value);
  useEffect(() => {
    last.current = value;
    setText(value);
  }, [value]);
  const commit = (next: string) => {
    if (composing.current || next === last.current) return;
    last.current = next;
    onCommit(next);
  };
  const common = {
    className: className ?? "field-input",
    value: text,
    placeholder,
    autoFocus,
    style,
    "aria-label": ariaLabel,
    spellCheck: false,
    onChange: (e: { currentTarget: { value: string } }) => setText(e.currentTarget.value),
    onCompositionStart: () => (composing.current = true),
    onCompositionEnd: (e: { currentTarget: { value: string } }) => {
      composing.current = false;
      commit(e.currentTarget.value);
    },
    onBlur: (e: { currentTarget: { value: string } }) => commit(e.currentTarget.value),
  };
  if (multiline) return <textarea {...common} rows={3} />;
  return (
    <input
      {...common}
      onKeyDown={(e) => {
        if (e.key === "Enter" && !e.nativeEvent.isComposing && e.keyCode !== 229) commit(e.currentTarget.value);
      }}
    />
  );
}

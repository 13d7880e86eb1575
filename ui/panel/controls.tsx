// The format panel's controls. Each edits one row of the field table; none calls an operation.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { argbToCss, type ArgbColor } from "../../core/model";
import type { Field } from "../../workspace/fields";
import { keepFocus } from "../useCommand";

/** A labelled column: the label in small secondary text above the control. */
export function FieldRow({ label, children, inline }: { label: ReactNode; children: ReactNode; inline?: boolean }) {
  return (
    <div className={inline ? "panel-field inline" : "panel-field"}>
      <span className="panel-label">{label}</span>
      {children}
    </div>
  );
}

/**
 * A text field that stores its text only when typing settles: at the end of an input-method
 * composition, on Enter (one-line fields) and when the field loses the focus. While the field is
 * being typed in it shows what was typed, never the stored text, so an emptied title that the
 * map shows as "New Topic" does not come back under the cursor. The text lands in the topic the
 * typing began on.
 */
export function PanelText({ field, label, placeholder, multiline }: { field: Field; label: ReactNode; placeholder: string; multiline?: boolean }) {
  const editor = useEditorObject();
  const stored = useEditor((s) => field.read(s));
  const primary = useEditor((s) => s.live.primarySelection);
  const shown = typeof stored === "string" ? stored : "";
  const [draft, setDraft] = useState<string | null>(null);
  const target = useRef<string | null>(null);
  const composing = useRef(false);

  // Another topic selected while typing: what was typed belongs to the topic it began on.
  useEffect(() => {
    if (draft !== null && target.current !== null && target.current !== primary) commit(draft, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [primary]);

  function commit(text: string, done: boolean) {
    const id = target.current ?? primary;
    const current = id !== null ? field.read({ ...editor.store.getState(), live: { ...editor.store.getState().live, primarySelection: id } }) : undefined;
    if (id !== null && text !== (typeof current === "string" ? current : "")) field.write(editor, text, id);
    if (done) {
      setDraft(null);
      target.current = null;
    }
  }

  const props = {
    className: "panel-input",
    value: draft ?? shown,
    placeholder,
    spellCheck: false,
    onFocus: () => {
      target.current = primary;
    },
    onChange: (e: { currentTarget: { value: string } }) => {
      if (target.current === null) target.current = primary;
      setDraft(e.currentTarget.value);
    },
    onCompositionStart: () => {
      composing.current = true;
    },
    onCompositionEnd: (e: { currentTarget: { value: string } }) => {
      composing.current = false;
      const text = e.currentTarget.value;
      setDraft(text);
      commit(text, false);
    },
    onBlur: (e: { currentTarget: { value: string } }) => {
      composing.current = false;
      if (draft !== null) commit(e.currentTarget.value, true);
    },
    onKeyDown: (e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
      if (!multiline && e.key === "Enter" && !e.nativeEvent.isComposing && !composing.current && draft !== null) {
        commit(e.currentTarget.value, true);
      }
    },
  };
  return (
    <FieldRow label={label}>
      {multiline ? <textarea rows={4} data-field={field.key} {...props} /> : <input type="text" data-field={field.key} {...props} />}
    </FieldRow>
  );
}

/** A slider; every step is one write (one commit), as the control moves. */
export function PanelSlider({ field, label, min, max, step, value, onValue }: {
  field: Field; label: ReactNode; min: number; max: number; step: number; value: number; onValue?: (v: number) => unknown;
}) {
  const editor = useEditorObject();
  return (
    <FieldRow label={label}>
      <input type="range" className="panel-slider" data-field={field.key} min={min} max={max} step={step} value={value}
        onChange={(e) => {
          const v = Number(e.currentTarget.value);
          if (v !== value) field.write(editor, onValue ? onValue(v) : v);
        }} />
    </FieldRow>
  );
}

/** A check box with its label at the left. */
export function PanelToggle({ field, label, checked }: { field: Field; label: ReactNode; checked: boolean }) {
  const editor = useEditorObject();
  return (
    <label className="panel-field inline">
      <span className="panel-label">{label}</span>
      <input type="checkbox" data-field={field.key} checked={checked} onChange={(e) => field.write(editor, e.currentTarget.checked)} />
    </label>
  );
}

/**
 * A wrapping row of swatch buttons. The mouse never gives them the focus; reached with Tab, the
 * arrows move between them and Enter or Space picks the one that has the focus.
 */
export function SwatchRow({ className, children }: { className: string; children: ReactNode }) {
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const buttons = [...e.currentTarget.querySelectorAll<HTMLButtonElement>("button")];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    if (at < 0) return;
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[e.key];
    if (step) {
      e.preventDefault();
      buttons[(at + step + buttons.length) % buttons.length].focus();
    } else if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      buttons[at].click();
    }
  };
  return <div className={className} data-own-keys="" onKeyDown={onKeyDown}>{children}</div>;
}

/** The colour dots: one per colour, the one equal to the stored value marked active. */
export function ColorDots({ field, colors, value }: { field: Field; colors: readonly ArgbColor[]; value: unknown }) {
  const editor = useEditorObject();
  return (
    <SwatchRow className="color-dots">
      {colors.map((color) => {
        const css = argbToCss(color);
        return (
          <button key={color} type="button" data-value={color} title={css} onMouseDown={keepFocus}
            className={value === color ? "color-dot active" : "color-dot"} style={{ background: css }}
            onClick={() => field.write(editor, color)} />
        );
      })}
    </SwatchRow>
  );
}

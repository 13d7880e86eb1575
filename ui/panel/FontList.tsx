import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { useEditorObject } from "../../canvas/useEditor";
import type { Field } from "../../workspace/fields";
import { fontList } from "../data/topicStyles";
import { keepFocus } from "../useCommand";

const shownName = (font: string) => (font === "default" ? "Default" : font);
const fontOf = (font: string) => (font === "default" ? undefined : `"${font}", var(--font-ui)`);

/**
 * The font drop-down, drawn by us: the web view's own list ignores per-option fonts, and each
 * font must be shown in itself. A stored font that is not in the list is shown as it is, in its
 * own face, with no entry marked, and stays stored until another is chosen.
 */
export function FontList({ field, value, label }: { field: Field; value: unknown; label: string }) {
  const editor = useEditorObject();
  const [open, setOpen] = useState(false);
  const [cursor, setCursor] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const current = typeof value === "string" && value !== "" ? value : "default";

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (!(e.target instanceof Node && root.current?.contains(e.target))) setOpen(false);
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [open]);

  const choose = (font: string) => {
    setOpen(false);
    if (font !== current) field.write(editor, font);
  };
  const toggle = () => {
    setCursor(Math.max(0, fontList.indexOf(current)));
    setOpen((o) => !o);
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (!open) {
      if (e.key === "Enter" || e.key === " " || e.key === "ArrowDown") {
        e.preventDefault();
        toggle();
      }
      return;
    }
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      setCursor((c) => (c + (e.key === "ArrowDown" ? 1 : -1) + fontList.length) % fontList.length);
    } else if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      choose(fontList[cursor]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      setOpen(false);
    }
  };

  return (
    <div className="font-list" ref={root} data-own-keys="" onKeyDown={onKeyDown}>
      <button type="button" className="panel-input font-list-button" data-field={field.key} aria-haspopup="listbox" aria-label={label}
        aria-expanded={open} onMouseDown={keepFocus} onClick={toggle} style={{ fontFamily: fontOf(current) }}>
        <span className="font-list-value">{shownName(current)}</span>
        <span className="font-list-arrow">▾</span>
      </button>
      {open && (
        <div className="font-list-menu" role="listbox">
          {fontList.map((font, i) => (
            <div key={font} role="option" aria-selected={font === current} data-font={font}
              className={[font === current ? "active" : "", i === cursor ? "cursor" : ""].join(" ").trim() || undefined}
              style={{ fontFamily: fontOf(font) }} onMouseDown={keepFocus} onMouseEnter={() => setCursor(i)} onClick={() => choose(font)}>
              {shownName(font)}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

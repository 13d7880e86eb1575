import { useEffect, useRef, useState } from "react";

interface Props {
  value: number;
  min: number;
  max: number;
  step?: number;
  label: string;
  /** Written after the value in the label ("px"). */
  unit?: string;
  onCommit: (value: number) => void;
}

/**
 * A slider whose value is stored once the user lets go (pointer released, key released), so one
 * drag of the knob is one change and one undo step; the label follows the knob while it moves.
 */
export function CommitSlider({ value, min, max, step = 1, label, unit = "", onCommit }: Props) {
  const [shown, setShown] = useState(value);
  const last = useRef(value);
  useEffect(() => {
    last.current = value;
    setShown(value);
  }, [value]);
  const commit = () => {
    if (shown === last.current) return;
    last.current = shown;
    onCommit(shown);
  };
  return (
    <label className="field">
      <span className="field-label">
        {label} ({shown}
        {unit})
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={shown}
        onChange={(e) => setShown(Number(e.currentTarget.value))}
        onPointerUp={commit}
        onKeyUp={commit}
        onBlur={commit}
      />
    </label>
  );
}

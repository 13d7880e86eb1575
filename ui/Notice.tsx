import { useEffect } from "react";
import { useEditor } from "../canvas/useEditor";
import { keepFocus, useCommand } from "./useCommand";

/** The line telling the user why a chosen file was refused; it goes by itself after a while. */
export function Notice() {
  const notice = useEditor((s) => s.shell.notice);
  const dismiss = useCommand("dismissNotice");
  useEffect(() => {
    if (notice === null) return;
    const timer = window.setTimeout(() => dismiss.run(), 6000);
    return () => window.clearTimeout(timer);
  }, [notice, dismiss]);
  if (notice === null) return null;
  return (
    <div className="notice" role="alert" onMouseDown={keepFocus} onClick={() => dismiss.run()}>
      {notice}
    </div>
  );
}

import { useEffect } from "react";
import { isTextField } from "../canvas/CaptureBox";
import { useEditorObject } from "../canvas/useEditor";
import { isApplePlatform, keyDown, keyUp, type KeyInput } from "../workspace/keys";

/**
 * The window-wide input handlers, attached while the editor interface exists: key-down in the
 * capturing phase (it sees every key before any element does), key-up, the window losing the
 * focus, and the press that stores text typed into the capture box before anything else handles
 * the press.
 */
export function InputHandlers() {
  const editor = useEditorObject();
  useEffect(() => {
    const apple = isApplePlatform(navigator.platform);
    const onKeyDown = (e: KeyboardEvent) => {
      const target = e.target instanceof Element ? e.target : null;
      const input: KeyInput = {
        key: e.key,
        code: e.code,
        ctrl: e.ctrlKey,
        meta: e.metaKey,
        alt: e.altKey,
        shift: e.shiftKey,
        composing: e.isComposing || e.keyCode === 229,
        target: target?.classList.contains("capture-box") ? "capture" : isTextField(target) ? "field" : "other",
        captureText: editor.store.getState().typing.capture,
      };
      const outcome = keyDown(editor, input, apple);
      if (outcome.preventDefault) e.preventDefault();
      if (outcome.stop) e.stopImmediatePropagation();
    };
    const onKeyUp = (e: KeyboardEvent) => keyUp(editor, { code: e.code });
    // A key-up lost while the focus was elsewhere must not leave the canvas panning, and a
    // release that never arrives must not leave a gesture half done.
    const onBlur = () => {
      editor.run("setSpaceHeld", false);
      editor.run("endGesture");
    };
    const onPress = (e: MouseEvent) => {
      const s = editor.store.getState();
      // A press outside the popover closes it before anything else handles the press.
      if (s.popover !== null && !(e.target instanceof Element && e.target.closest(".popover"))) editor.run("closePopover");
      if (s.live.primarySelection !== null && s.live.editingNodeId === null) editor.run("captureCommit");
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("keyup", onKeyUp, true);
    window.addEventListener("blur", onBlur);
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("keyup", onKeyUp, true);
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("mousedown", onPress, true);
    };
  }, [editor]);
  return null;
}

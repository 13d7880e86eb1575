import { useEditor } from "../../canvas/useEditor";
import { fields } from "../../workspace/fields";
import { useText } from "../useLocale";
import { PanelSlider, PanelToggle } from "./controls";

/** The map's spacing, line width and layout switches. Labels show the stored numbers as they are. */
export function SpacingTab() {
  const { t } = useText();
  const h = useEditor((s) => s.live.document.nodeSpacingH);
  const v = useEditor((s) => s.live.document.nodeSpacingV);
  const line = useEditor((s) => s.live.document.lineWidth);
  const free = useEditor((s) => s.live.document.branchFreeLayout === true);
  const aligned = useEditor((s) => s.live.document.siblingAlignment === true);
  return (
    <>
      <PanelSlider field={fields.spacingHorizontal} label={`${t("spacingHorizontal")} (${h})`} min={100} max={400} step={1} value={h} />
      <PanelSlider field={fields.spacingVertical} label={`${t("spacingVertical")} (${v})`} min={30} max={150} step={1} value={v} />
      <PanelSlider field={fields.lineWidth} label={`${t("lineWidth")} (${line})`} min={1} max={6} step={1} value={line} />
      <PanelToggle field={fields.branchFreeLayout} label={t("branchFreeLayout")} checked={free} />
      <PanelToggle field={fields.siblingAlignment} label={t("siblingAlignment")} checked={aligned} />
    </>
  );
}

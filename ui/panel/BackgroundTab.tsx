import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { isPictureData } from "../../canvas/TopicBox";
import { jaOrEn } from "../../strings/jaOrEn";
import { fields } from "../../workspace/fields";
import { pictureFitKey } from "../../workspace/labelKeys";
import { backgroundColors, backgroundGradients, pictureFits } from "../data/backgrounds";
import { keepFocus, useCommand } from "../useCommand";
import { useText } from "../useLocale";
import { FieldRow, PanelSlider, SwatchRow } from "./controls";

const modes = [
  { mode: "none", label: "bgNone" },
  { mode: "color", label: "bgColor" },
  { mode: "image", label: "bgImage" },
] as const;

/** The canvas background: none, a colour or gradient, or a picture with its fit and opacity. */
export function BackgroundTab() {
  const editor = useEditorObject();
  const { t, locale } = useText();
  const mode = useEditor((s) => s.live.document.bgMode ?? "none");
  const color = useEditor((s) => s.live.document.bgColor);
  const picture = useEditor((s) => s.live.document.bgImageData);
  const fit = useEditor((s) => s.live.document.bgImageFit ?? "cover");
  const opacity = useEditor((s) => s.live.document.bgImageOpacity);
  const upload = useCommand("chooseBackgroundPicture");
  const remove = useCommand("removeBackgroundPicture");
  const percent = Math.round((typeof opacity === "number" && Number.isFinite(opacity) ? opacity : 1) * 100);
  const custom = typeof color === "string" && color.startsWith("#") ? color : "#fafafa";
  const hasPicture = typeof picture === "string" && picture !== "";
  return (
    <>
      <FieldRow label={t("background")}>
        <div className="mode-buttons">
          {modes.map((m) => (
            <button key={m.mode} type="button" tabIndex={-1} data-mode={m.mode} onMouseDown={keepFocus}
              className={(m.mode === "none" ? mode !== "color" && mode !== "image" : mode === m.mode) ? "mode-button active" : "mode-button"}
              onClick={() => fields.background.write(editor, m.mode)}>
              {t(m.label)}
            </button>
          ))}
        </div>
      </FieldRow>
      {mode === "color" && (
        <>
          <FieldRow label={jaOrEn(locale, "カラー", "Solid Colors")}>
            <SwatchRow className="swatch-grid">
              {backgroundColors.map((c) => (
                <button key={c} type="button" data-color={c} title={c} className={c === color ? "swatch active" : "swatch"}
                  style={{ background: c }} onMouseDown={keepFocus} onClick={() => fields.backgroundColor.write(editor, c)} />
              ))}
            </SwatchRow>
          </FieldRow>
          <FieldRow label={jaOrEn(locale, "カスタムカラー", "Custom Color")}>
            <input type="color" className="custom-color" data-field="bgColor" value={custom}
              onChange={(e) => fields.backgroundColor.write(editor, e.currentTarget.value.toLowerCase())} />
          </FieldRow>
          <FieldRow label={jaOrEn(locale, "グラデーション", "Gradients")}>
            <SwatchRow className="swatch-grid">
              {backgroundGradients.map((g) => (
                <button key={g.label} type="button" data-gradient={g.label} title={g.label} className={g.value === color ? "swatch active" : "swatch"}
                  style={{ background: g.value }} onMouseDown={keepFocus} onClick={() => fields.backgroundColor.write(editor, g.value)} />
              ))}
            </SwatchRow>
          </FieldRow>
        </>
      )}
      {mode === "image" && (
        <>
          <button type="button" tabIndex={-1} className="upload-button" data-command="chooseBackgroundPicture" disabled={!upload.enabled}
            onMouseDown={keepFocus} onClick={() => upload.run()}>
            {t("bgImageUpload")}
          </button>
          {hasPicture && (
            <>
              <button type="button" tabIndex={-1} className="remove-button" data-command="removeBackgroundPicture" onMouseDown={keepFocus}
                onClick={() => remove.run()}>
                {t("bgImageRemove")}
              </button>
              {isPictureData(picture) && <img className="bg-preview" src={picture} alt="" draggable={false} />}
              <FieldRow label={t("bgImageFit")}>
                <div className="mode-buttons">
                  {pictureFits.map((f) => (
                    <button key={f} type="button" tabIndex={-1} data-fit={f} className={f === fit ? "mode-button active" : "mode-button"}
                      onMouseDown={keepFocus} onClick={() => fields.backgroundFit.write(editor, f)}>
                      {t(pictureFitKey(f))}
                    </button>
                  ))}
                </div>
              </FieldRow>
              <PanelSlider field={fields.backgroundOpacity} label={`${t("bgImageOpacity")} (${percent}%)`} min={0} max={100} step={5}
                value={percent} onValue={(v) => v / 100} />
            </>
          )}
        </>
      )}
    </>
  );
}

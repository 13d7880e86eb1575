import { useEditor } from "../../canvas/useEditor";
import { argbToCss } from "../../core/model";
import { fields } from "../../workspace/fields";
import { rainbowPalettes } from "../data/rainbowPalettes";
import { themePresets } from "../data/themePresets";
import { keepFocus, useCommand } from "../useCommand";
import { useText } from "../useLocale";
import { FieldRow, PanelToggle } from "./controls";

/** Theme presets, rainbow palettes, the hand-drawn look and the dark appearance. */
export function ThemeTab() {
  const { t, locale } = useText();
  const presetId = useEditor((s) => s.live.document.themePresetId);
  const rainbow = useEditor((s) => s.live.document.rainbowVariant);
  const handDrawn = useEditor((s) => s.live.document.handDrawnStyle === true);
  const dark = useEditor((s) => s.settings.darkMode === true);
  const theme = useCommand("applyTheme");
  const palette = useCommand("applyRainbow");
  const ja = locale.startsWith("ja");
  return (
    <>
      <FieldRow label={t("themePreset")}>
        <div className="theme-grid">
          {themePresets.map((preset) => (
            <button key={preset.id} type="button" tabIndex={-1} data-preset={preset.id} disabled={!theme.enabled}
              className={preset.id === presetId ? "theme-card active" : "theme-card"} onMouseDown={keepFocus} onClick={() => theme.run(preset)}>
              <span className="theme-strip" style={{ background: preset.bgColor }}>
                <span className="theme-dot root" style={{ background: argbToCss(preset.rootColor) }} />
                {preset.branchColors.slice(0, 4).map((c, i) => <span key={i} className="theme-dot" style={{ background: argbToCss(c) }} />)}
              </span>
              <span className="theme-label">{ja ? preset.nameJa : preset.name}</span>
            </button>
          ))}
        </div>
      </FieldRow>
      <FieldRow label={t("rainbowColor")}>
        <div className="rainbow-list">
          <button type="button" tabIndex={-1} data-rainbow="none" disabled={!palette.enabled} onMouseDown={keepFocus}
            className={rainbow === undefined || rainbow === "none" ? "rainbow-button active" : "rainbow-button"} onClick={() => palette.run("none")}>
            {t("rainbowNone")}
          </button>
          {rainbowPalettes.map((p) => (
            <button key={p.id} type="button" tabIndex={-1} data-rainbow={p.id} disabled={!palette.enabled} onMouseDown={keepFocus}
              className={rainbow === p.id ? "rainbow-button active" : "rainbow-button"} onClick={() => palette.run(p)} aria-label={p.id}>
              <span className="rainbow-strip">
                {p.colors.slice(0, 6).map((c, i) => <span key={i} style={{ background: argbToCss(c) }} />)}
              </span>
            </button>
          ))}
        </div>
      </FieldRow>
      <PanelToggle field={fields.handDrawnStyle} label={t("handDrawnStyle")} checked={handDrawn} />
      <PanelToggle field={fields.darkMode} label={t("darkMode")} checked={dark} />
    </>
  );
}

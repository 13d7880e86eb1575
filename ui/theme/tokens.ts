// The interface's colour tokens in both appearances and its font stacks. The style sheet reads the
// tokens as CSS variables (--bg, --surface-solid, ...) that `themeVariables` writes onto the root.

export interface ColorTokens {
  bg: string;
  surface: string;
  surfaceSolid: string;
  surface2: string;
  text: string;
  textSecondary: string;
  border: string;
  borderStrong: string;
  accent: string;
  accentHover: string;
  shadow: string;
}

export const lightTokens: ColorTokens = {
  bg: "#f5f5f7",
  surface: "rgba(255,255,255,0.82)",
  surfaceSolid: "#ffffff",
  surface2: "#f0f0f2",
  text: "#1d1d1f",
  textSecondary: "#86868b",
  border: "rgba(0,0,0,0.08)",
  borderStrong: "rgba(0,0,0,0.14)",
  accent: "#0071e3",
  accentHover: "#0077ed",
  shadow: "0 2px 8px rgba(0,0,0,0.06), 0 8px 24px rgba(0,0,0,0.08)",
};

export const darkTokens: ColorTokens = {
  bg: "#0d0d0d",
  surface: "rgba(38,38,40,0.82)",
  surfaceSolid: "#1c1c1e",
  surface2: "#2a2a2c",
  text: "#e5e5e7",
  textSecondary: "#8e8e93",
  border: "rgba(255,255,255,0.08)",
  borderStrong: "rgba(255,255,255,0.14)",
  accent: "#0a84ff",
  accentHover: "#409cff",
  shadow: "0 2px 8px rgba(0,0,0,0.2), 0 8px 24px rgba(0,0,0,0.3)",
};

export const interfaceFont =
  '-apple-system, BlinkMacSystemFont, "SF Pro Text", "SF Pro Display", "Segoe UI", Helvetica, Arial, sans-serif';

export const monospaceFont =
  'ui-monospace, SFMono-Regular, Menlo, Monaco, Consolas, "Liberation Mono", "Courier New", monospace';

const variableNames: Record<keyof ColorTokens, string> = {
  bg: "--bg",
  surface: "--surface",
  surfaceSolid: "--surface-solid",
  surface2: "--surface-2",
  text: "--text",
  textSecondary: "--text-secondary",
  border: "--border",
  borderStrong: "--border-strong",
  accent: "--accent",
  accentHover: "--accent-hover",
  shadow: "--shadow",
};

export function tokensFor(dark: boolean): ColorTokens {
  return dark ? darkTokens : lightTokens;
}

/** The CSS variables of an appearance, ready to be set as the root element's style. */
export function themeVariables(dark: boolean): Record<string, string> {
  const tokens = tokensFor(dark);
  const vars: Record<string, string> = { colorScheme: dark ? "dark" : "light" };
  for (const key of Object.keys(variableNames) as (keyof ColorTokens)[]) vars[variableNames[key]] = tokens[key];
  return vars;
}

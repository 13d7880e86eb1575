import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { localeList, translate, type StringKey } from "../../strings";
import { HostProcess, screenshotDir, windowScreenshot } from "./hostProcess";

// The six interface languages whose scripts only fonts-noto-core covers on Debian.
const locales = ["th", "hi", "bn", "ta", "te", "mr"] as const;
const settingsKeys: StringKey[] = ["language", "generalSettings", "autoSave", "restoreLastSession", "darkMode"];

describe("the interface languages that need fonts-noto-core", () => {
  let host: HostProcess;

  beforeAll(async () => {
    host = new HostProcess();
    await host.ready();
  });
  afterAll(() => host.stop());

  it("have a font on the system for their script", () => {
    for (const locale of locales) {
      const families = execFileSync("fc-list", [`:lang=${locale}`, "family"], { encoding: "utf8" }).trim();
      expect([locale, families]).not.toEqual([locale, ""]);
    }
  });

  it("show their settings rows in the real window (screenshot languages.png)", async () => {
    const rows = locales.map((locale) => ({
      locale,
      name: localeList.find((entry) => entry.value === locale)!.label,
      texts: settingsKeys.map((key) => translate(locale, key)),
    }));
    // One row per language in the interface's own font stack, drawn over the page.
    const shown = await host.evaluate<number>(`
      const root = document.querySelector(".workspace-root");
      const panel = document.createElement("div");
      panel.id = "language-rows";
      panel.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:#fff;color:#111;" +
        "font-family:var(--font-ui);font-size:20px;padding:24px;display:grid;gap:14px;align-content:start";
      for (const row of ${JSON.stringify(rows)}) {
        const line = document.createElement("div");
        line.lang = row.locale;
        line.textContent = row.locale + " · " + row.name + " · " + row.texts.join(" · ");
        panel.append(line);
      }
      root.append(panel);
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 300)));
      return panel.childElementCount;`);
    expect(shown).toBe(locales.length);
    windowScreenshot("Nodeloom", join(screenshotDir, "languages.png"));
  });
});

// Importing maps of other programs in the real window: the ribbon's Import button, the GTK file
// chooser answered by typing the path, and one file each of OPML, FreeMind and XMind, each opening
// as a new tab. Screenshots go to build/smoke/import-*.png.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FREEMIND_FIXTURE, OPML_FIXTURE, XMIND_FIXTURE } from "../../core/importers/importFixtures";
import { HostProcess, screenshotDir, sleep, waitFor, windowId, windowScreenshot } from "./hostProcess";

const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

describe("importing maps of other programs in the nodeloom window", () => {
  let host: HostProcess;
  let win: string;

  beforeAll(async () => {
    host = new HostProcess();
    await host.ready();
    await host.evaluate(`
      for (let i = 0; i < 100 && !(window.nodeloomTest && document.querySelector(".app-root")); i++)
        await new Promise((r) => setTimeout(r, 100));
      window.nodeloomTest.run("updateSettings", { locale: "en" });`);
    win = await waitFor(() => {
      try {
        return windowId("Nodeloom");
      } catch {
        return undefined;
      }
    });
    xdotool("windowfocus", "--sync", win);
  });
  afterAll(() => host.stop());

  const clickOn = async (selector: string) => {
    const p = await host.evaluate<{ x: number; y: number } | null>(`
      const el = document.querySelector(${JSON.stringify(selector)});
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    if (!p) throw new Error(`nothing matches ${selector}`);
    xdotool("mousemove", "--window", win, String(Math.round(p.x)), String(Math.round(p.y)));
    xdotool("click", "1");
    await sleep(250);
  };
  const tabs = () => host.evaluate<{ id: string; title: string }[]>(`return window.nodeloomTest.state().workspace.tabs`);

  it.each([
    { name: "OPML", file: "trip.opml", titles: ["Trip plan"], write: (path: string) => writeFileSync(path, OPML_FIXTURE) },
    { name: "FreeMind", file: "plan.mm", titles: ["plan"], write: (path: string) => writeFileSync(path, FREEMIND_FIXTURE) },
    // Each sheet of an XMind file becomes a tab of its own.
    { name: "XMind", file: "board.xmind", titles: ["board", "board - Second"], write: (path: string) => writeFileSync(path, XMIND_FIXTURE()) },
  ])("imports a $name file through the chooser into new tabs", async ({ name, file, titles, write }) => {
    const path = join(host.folders.documents, file);
    write(path);
    // Nothing to lose: the current map counts as saved, so no prompt comes first.
    await host.evaluate(`window.nodeloomTest.patch((s) => ({ live: { ...s.live, isSaved: true } }))`);
    const before = (await tabs()).length;
    await clickOn('.ribbon-tab[data-tab="insert"]');
    const visible = () => {
      try {
        return xdotool("search", "--onlyvisible", "--name", ".*").split("\n");
      } catch {
        return [];
      }
    };
    const already = new Set(visible());
    await clickOn('[data-command="importFile"]');
    // The chooser is the new window big enough to be a dialog (a tooltip is a small one).
    const dialog = await waitFor(
      () =>
        visible().find((id) => {
          if (already.has(id)) return false;
          const width = Number(/Width:\s+(\d+)/.exec(execFileSync("xwininfo", ["-id", id], { encoding: "utf8" }))?.[1]);
          return width > 300;
        }),
      15_000,
    );
    await sleep(600);
    xdotool("windowfocus", "--sync", dialog);
    xdotool("key", "ctrl+l");
    await sleep(200);
    xdotool("type", "--delay", "15", path);
    await sleep(400);
    xdotool("key", "Return");
    await waitFor(async () => (await tabs()).length > before || undefined, 15_000);
    xdotool("windowfocus", "--sync", win);
    await host.evaluate(`window.nodeloomTest.run("zoomToFit"); await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
    await sleep(300);
    execFileSync("import", ["-window", win, join(screenshotDir, `import-${name.toLowerCase()}.png`)]);
    const added = (await tabs()).slice(before);
    expect(added.map((t) => t.title)).toEqual(titles);
    const first = await host.evaluate<number>(
      `const s = window.nodeloomTest.state(); return Object.keys(s.workspace.tabStates[${JSON.stringify(added[0].id)}]?.file.nodes ?? s.live.document.nodes).length`,
    );
    expect(first).toBeGreaterThan(2);
    expect(await host.evaluate<boolean>(`return window.nodeloomTest.state().live.isSaved`)).toBe(false);
  });
});

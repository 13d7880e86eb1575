// Importing maps of other programs in the real window: the ribbon's Import button, the GTK file
// chooser answered by typing the path, and one file each of OPML, FreeMind and XMind, each opening
// as new tabs. Screenshots go to build/smoke/import-*.png.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { FREEMIND_FIXTURE, OPML_FIXTURE, XMIND_FIXTURE } from "../../core/importers/importFixtures";
import { screenshotDir, sleep, waitFor } from "./hostProcess";
import { openRealWindow, xdotool, type RealWindow } from "./realWindow";

describe("importing maps of other programs in the nodeloom window", () => {
  let w: RealWindow;

  beforeAll(async () => {
    w = await openRealWindow();
  });
  afterAll(() => w.host.stop());

  const tabs = () => w.host.evaluate<{ id: string; title: string }[]>(`return window.nodeloomTest.state().workspace.tabs`);

  it.each([
    { name: "OPML", file: "trip.opml", titles: ["Trip plan"], write: (path: string) => writeFileSync(path, OPML_FIXTURE) },
    { name: "FreeMind", file: "plan.mm", titles: ["plan"], write: (path: string) => writeFileSync(path, FREEMIND_FIXTURE) },
    // Each sheet of an XMind file becomes a tab of its own.
    { name: "XMind", file: "board.xmind", titles: ["board", "board - Second"], write: (path: string) => writeFileSync(path, XMIND_FIXTURE()) },
  ])("imports a $name file through the chooser into new tabs", async ({ name, file, titles, write }) => {
    const path = join(w.host.folders.documents, file);
    write(path);
    // Nothing to lose: the current map counts as saved, so no prompt comes first.
    await w.host.evaluate(`window.nodeloomTest.patch((s) => ({ live: { ...s.live, isSaved: true } }))`);
    const before = (await tabs()).length;
    await w.clickOn('.ribbon-tab[data-tab="insert"]');
    await w.clickOn('[data-command="importFile"]');
    await w.answerChooser(path);
    await waitFor(async () => (await tabs()).length > before || undefined, 15_000);
    xdotool("windowfocus", "--sync", w.win);
    await w.host.evaluate(`window.nodeloomTest.run("zoomToFit"); await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
    await sleep(300);
    execFileSync("import", ["-window", w.win, join(screenshotDir, `import-${name.toLowerCase()}.png`)]);
    const added = (await tabs()).slice(before);
    expect(added.map((t) => t.title)).toEqual(titles);
    const first = await w.host.evaluate<number>(
      `const s = window.nodeloomTest.state(); return Object.keys(s.workspace.tabStates[${JSON.stringify(added[0].id)}]?.file.nodes ?? s.live.document.nodes).length`,
    );
    expect(first).toBeGreaterThan(2);
    expect(await w.host.evaluate<boolean>(`return window.nodeloomTest.state().live.isSaved`)).toBe(false);
  });
});

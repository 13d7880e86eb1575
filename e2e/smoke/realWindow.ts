// What the journeys in the real window share: xdotool, the started program with its hooks ready
// and its window focused, a real click on an element of the page, and the GTK chooser answered by
// typing a path.
import { execFileSync } from "node:child_process";
import { HostProcess, sleep, waitFor, windowId } from "./hostProcess";

export const xdotool = (...args: string[]) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

export interface RealWindow {
  host: HostProcess;
  /** The X window id of the program's window. */
  win: string;
  /** Clicks the centre of the first element matching a selector with the real mouse. */
  clickOn(selector: string): Promise<void>;
  /** Waits for the file chooser a click opened and answers it with a path typed after Ctrl+L. */
  answerChooser(path: string): Promise<void>;
}

/** Starts the test build, waits for its page and hooks (English texts), and focuses its window. */
export async function openRealWindow(): Promise<RealWindow> {
  const host = new HostProcess();
  await host.ready();
  await host.hooksReady(".app-root");
  await host.evaluate(`window.nodeloomTest.run("updateSettings", { locale: "en" });`);
  const win = await waitFor(() => {
    try {
      return windowId("Nodeloom");
    } catch {
      return undefined;
    }
  });
  xdotool("windowfocus", "--sync", win);
  await sleep(300);
  const visible = () => {
    try {
      return xdotool("search", "--onlyvisible", "--name", ".*").split("\n");
    } catch {
      return [];
    }
  };
  let before = new Set<string>();
  return {
    host,
    win,
    async clickOn(selector) {
      const p = await host.evaluate<{ x: number; y: number } | null>(`
        const el = document.querySelector(${JSON.stringify(selector)});
        if (!el) return null;
        el.scrollIntoView({ block: "nearest", behavior: "instant" });
        const r = el.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
      if (!p) throw new Error(`nothing matches ${selector}`);
      before = new Set(visible());
      xdotool("mousemove", "--window", win, String(Math.round(p.x)), String(Math.round(p.y)));
      xdotool("click", "1");
      await sleep(250);
    },
    async answerChooser(path) {
      // The chooser is the new window big enough to be a dialog (a tooltip is a small one).
      const dialog = await waitFor(
        () =>
          visible().find((id) => {
            if (before.has(id) || id === win) return false;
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
    },
  };
}

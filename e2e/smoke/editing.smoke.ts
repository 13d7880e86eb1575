// Editing a map in the real window with real X input (xdotool): click a topic, Tab to add a
// child, type a title, type Japanese through GTK's own Ctrl+Shift+U hex entry (real composition
// events in WebKitGTK), drag a topic onto another, marquee two topics, pan with Space held, and
// undo back to the first map; the format panel through an undo that takes the selected topic
// away and its redo, and its header naming the topic as it is retitled; a topic deleted from
// among its siblings and a drop, each undone and redone.
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { screenshotDir, sleep, windowScreenshot } from "./hostProcess";
import { openRealWindow, xdotool, type RealWindow } from "./realWindow";

interface Topic {
  text: string;
  parentId: string | null;
  x: number;
  y: number;
}

describe("editing in the nodeloom window", () => {
  let host: RealWindow["host"];
  let win: string;

  beforeAll(async () => {
    ({ host, win } = await openRealWindow());
    // The whole journey happens on the canvas: the side panels make room for it.
    await host.evaluate(`
      const t = window.nodeloomTest;
      if (t.state().shell.panelOpen) t.run("togglePanel");
      if (t.state().sidebarOpen) t.run("toggleSidebar");`);
  });
  afterAll(() => host.stop());

  const settle = () => host.evaluate(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);

  /** Every topic: title, parent and where its box's centre is in the window. */
  async function topics(): Promise<Record<string, Topic>> {
    await settle();
    return host.evaluate(`
      const doc = window.nodeloomTest.state().live.document;
      const out = {};
      for (const [id, n] of Object.entries(doc.nodes)) {
        const el = document.querySelector('.topic[data-id="' + id + '"]');
        const r = el ? el.getBoundingClientRect() : { left: NaN, top: NaN, width: 0, height: 0 };
        out[id] = { text: n.text, parentId: n.parentId, x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }
      return out;`);
  }

  const byText = async (text: string) => {
    const all = await topics();
    const id = Object.keys(all).find((k) => all[k].text === text);
    if (!id) throw new Error(`no topic titled ${text}: ${JSON.stringify(all)}`);
    return { id, ...all[id] };
  };
  const documentText = () => host.evaluate<string>(`return JSON.stringify(window.nodeloomTest.state().live.document)`);
  const moveTo = (x: number, y: number) => xdotool("mousemove", "--window", win, String(Math.round(x)), String(Math.round(y)));
  const click = async (x: number, y: number) => {
    moveTo(x, y);
    xdotool("click", "1");
    await sleep(150);
  };
  const drag = async (from: { x: number; y: number }, to: { x: number; y: number }) => {
    moveTo(from.x, from.y);
    xdotool("mousedown", "1");
    for (let i = 1; i <= 10; i++) {
      moveTo(from.x + ((to.x - from.x) * i) / 10, from.y + ((to.y - from.y) * i) / 10);
      await sleep(30);
    }
  };
  const release = async () => {
    xdotool("mouseup", "1");
    await sleep(200);
  };
  const keys = async (...names: string[]) => {
    for (const name of names) {
      xdotool("key", name);
      await sleep(60);
    }
    await sleep(150);
  };
  /** Types one character through GTK's Ctrl+Shift+U hex entry: a real composition in the page. */
  const hexEntry = async (char: string) => {
    xdotool("key", "ctrl+shift+u");
    await sleep(100);
    xdotool("type", "--delay", "60", char.codePointAt(0)!.toString(16));
    await sleep(100);
    xdotool("key", "space");
    await sleep(250);
  };

  it("clicks, adds, types, converts, drags, selects, pans and undoes back to the first map", async () => {
    const first = await documentText();
    const root = await byText("メインテーマ");
    // The root starts selected alone, and a second click on the only selected topic edits it:
    // a click on the empty canvas first, then on the root, selects it without editing.
    await click(root.x, root.y + 200);
    await click(root.x, root.y);
    expect(await host.evaluate(`return window.nodeloomTest.state().live.editingNodeId`)).toBeNull();

    await keys("Tab");
    xdotool("type", "--delay", "40", "Hello");
    await sleep(200);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-typed.png"));
    await keys("Return");
    const hello = await byText("Hello");
    expect(hello.parentId).toBe(root.id);

    await click(root.x, root.y);
    await keys("Tab");
    await hexEntry("日");
    await hexEntry("本");
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-hex-entry.png"));
    await sleep(200);
    await keys("Return");
    const japanese = await byText("日本");
    expect(japanese.parentId).toBe(root.id);

    // Drag "日本" onto "Hello".
    await drag(japanese, { x: hello.x + 12, y: hello.y + 6 });
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-drag.png"));
    await release();
    expect((await byText("日本")).parentId).toBe(hello.id);

    // A marquee around "Hello" and "日本".
    const h = await byText("Hello");
    const j = await byText("日本");
    const left = Math.min(h.x, j.x) - 90;
    const top = Math.min(h.y, j.y) - 40;
    await drag({ x: left, y: top }, { x: Math.max(h.x, j.x) + 90, y: Math.max(h.y, j.y) + 40 });
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-marquee.png"));
    await release();
    const selection = await host.evaluate<string[]>(`return window.nodeloomTest.state().live.selection`);
    expect([...selection].sort()).toEqual([h.id, j.id].sort());

    // Space held: the drag pans the view and moves no topic.
    const beforePan = await host.evaluate<{ x: number; y: number }>(`return window.nodeloomTest.state().view.offset`);
    const docBeforePan = await documentText();
    xdotool("keydown", "space");
    await sleep(100);
    await drag({ x: h.x, y: h.y }, { x: h.x + 120, y: h.y + 60 });
    await release();
    xdotool("keyup", "space");
    await sleep(150);
    const afterPan = await host.evaluate<{ x: number; y: number }>(`return window.nodeloomTest.state().view.offset`);
    expect(afterPan.x - beforePan.x).toBeCloseTo(120, 0);
    expect(afterPan.y - beforePan.y).toBeCloseTo(60, 0);
    expect(await documentText()).toBe(docBeforePan);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-panned.png"));

    // Ctrl+Z until nothing is left to undo: the first map again.
    for (let i = 0; i < 10; i++) {
      const depth = await host.evaluate<number>(`return window.nodeloomTest.state().live.undoStack.length`);
      if (depth === 0) break;
      await keys("ctrl+z");
    }
    expect(await documentText()).toBe(first);
    expect(host.stderr.filter((line) => /error/i.test(line))).toEqual([]);
  });

  it("deletes a topic from among its siblings, and undo and redo bring it back with its edge and take it away; a drop likewise", async () => {
    // Three children of the root, typed in: Tab adds the first, Enter each next one.
    const root = await byText("メインテーマ");
    await click(root.x, root.y + 200);
    await click(root.x, root.y);
    for (const [key, title] of [["Tab", "One"], ["Return", "Two"], ["Return", "Three"]]) {
      await keys(key);
      xdotool("type", "--delay", "40", title);
      await keys("Return");
    }
    const first = await documentText();
    const drawn = () => host.evaluate<{ topics: number; edges: number }>(`
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { topics: document.querySelectorAll(".topic").length, edges: document.querySelectorAll(".edge-layer .edge").length };`);
    // A leaf between two siblings, whose siblings close up when it goes.
    const { siblings, middle } = await host.evaluate<{ siblings: string[]; middle: string }>(`
      const nodes = window.nodeloomTest.state().live.document.nodes;
      for (const parent of Object.values(nodes)) {
        const middle = parent.childIds.slice(1, -1).find((id) => nodes[id].childIds.length === 0);
        if (middle) return { siblings: parent.childIds, middle };
      }
      return { siblings: [], middle: "" };`);
    expect(middle).not.toBe("");
    const all = await topics();
    const before = await drawn();

    await click(all[middle].x, all[middle].y);
    await keys("Delete");
    expect(await host.evaluate(`return ${JSON.stringify(middle)} in window.nodeloomTest.state().live.document.nodes`)).toBe(false);
    expect(await drawn()).toEqual({ topics: before.topics - 1, edges: before.edges - 1 });
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-deleted.png"));

    await keys("ctrl+z");
    expect(await documentText()).toBe(first);
    expect(await drawn()).toEqual(before);
    const back = await topics();
    expect([Math.round(back[middle].x), Math.round(back[middle].y)]).toEqual([Math.round(all[middle].x), Math.round(all[middle].y)]);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-delete-undone.png"));

    await keys("ctrl+shift+z");
    expect(await drawn()).toEqual({ topics: before.topics - 1, edges: before.edges - 1 });
    await keys("ctrl+z");
    expect(await documentText()).toBe(first);

    // An edit right after the undo starts from the layout the undo handed back: a child typed
    // under the restored topic, and every topic stands where a fresh layout of the map puts it.
    const restored = await topics();
    await click(restored[middle].x, restored[middle].y);
    await keys("Tab");
    xdotool("type", "--delay", "40", "Neu");
    await keys("Return");
    expect(Object.values(await topics()).some((topic) => topic.text === "Neu" && topic.parentId === middle)).toBe(true);
    expect(
      await host.evaluate<string[]>(`
        const t = window.nodeloomTest;
        const doc = t.state().live.document;
        const fresh = t.layout({ ...doc, nodes: { ...doc.nodes } }).nodes;
        return Object.keys(doc.nodes).filter((id) => doc.nodes[id].position.dx !== fresh[id].position.dx || doc.nodes[id].position.dy !== fresh[id].position.dy);`),
    ).toEqual([]);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-added-after-undo.png"));
    while ((await documentText()) !== first && (await host.evaluate<number>(`return window.nodeloomTest.state().live.undoStack.length`)) > 0) await keys("ctrl+z");
    expect(await documentText()).toBe(first);

    // The first child dropped onto the last: undone, then redone.
    const [head, last] = [siblings[0], siblings[siblings.length - 1]];
    const now = await topics();
    await drag(now[head], { x: now[last].x + 12, y: now[last].y + 6 });
    await release();
    const dropped = await documentText();
    expect((await topics())[head].parentId).toBe(last);
    await keys("ctrl+z");
    expect(await documentText()).toBe(first);
    await keys("ctrl+shift+z");
    expect(await documentText()).toBe(dropped);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-drop-redone.png"));
    await keys("ctrl+z");
    expect(await documentText()).toBe(first);
    expect(host.stderr.filter((line) => /error/i.test(line))).toEqual([]);
  });

  it("keeps the format panel's controls through an undo that takes the selected topic away and its redo", async () => {
    await host.evaluate(`const t = window.nodeloomTest; if (!t.state().shell.panelOpen) t.run("togglePanel");`);
    const root = await byText("メインテーマ");
    await click(root.x, root.y + 200);
    await click(root.x, root.y);
    await keys("Tab");
    await keys("Return");
    // What the panel shows: the hint, and whether the style controls can be seen and reached.
    const panel = () =>
      host.evaluate<{ hint: string | null; controlsHeight: number; idle: boolean }>(`
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const style = document.querySelector(".format-panel .node-style");
        return {
          hint: document.querySelector(".format-panel .panel-hint")?.textContent ?? null,
          controlsHeight: style ? style.getBoundingClientRect().height : 0,
          idle: style ? style.classList.contains("idle") : false,
        };`);
    const shown = await panel();
    expect(shown).toMatchObject({ hint: null, idle: false });
    expect(shown.controlsHeight).toBeGreaterThan(200);

    await keys("ctrl+z");
    const idle = await panel();
    expect(idle.hint).toBe("Select a node");
    expect(idle).toMatchObject({ idle: true, controlsHeight: 0 });
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-panel-idle.png"));

    await keys("ctrl+shift+z");
    const back = await panel();
    expect(back).toMatchObject({ hint: null, idle: false });
    expect(back.controlsHeight).toBe(shown.controlsHeight);
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-panel-back.png"));

    // The header names the selected topic, and a click on it puts no caret there; retitled in its
    // edit box, the topic's new title shows in the header.
    const primaryTitle = `const s = window.nodeloomTest.state(); return s.live.document.nodes[s.live.primarySelection].text`;
    const headerTitle = `return document.querySelector(".format-panel .node-style-title").value`;
    const header = await host.evaluate<{ x: number; y: number }>(`
      const r = document.querySelector(".format-panel .node-style-title").getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    const title = await host.evaluate<string>(primaryTitle);
    expect(await host.evaluate<string>(headerTitle)).toBe(title);
    await click(header.x, header.y);
    expect(await host.evaluate(`return document.activeElement?.classList.contains("node-style-title") ?? false`)).toBe(false);
    const topic = await byText(title);
    await click(topic.x, topic.y);
    await keys("ctrl+a");
    xdotool("type", "--delay", "40", "Panel");
    await keys("Return");
    expect(await host.evaluate<string>(primaryTitle)).toBe("Panel");
    await settle();
    expect(await host.evaluate<string>(headerTitle)).toBe("Panel");
    windowScreenshot("Nodeloom", join(screenshotDir, "editing-panel-title.png"));
    await keys("ctrl+z");
    await keys("ctrl+z");
  });
});

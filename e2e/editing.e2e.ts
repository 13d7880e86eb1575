// Editing a map with the mouse and the keyboard in Chromium: clicks, the marquee, drags onto
// another topic and out into a floating topic, panning, typing over a topic (input-method
// composition included, driven through the DevTools protocol), the edit box, and key dispatch.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, CDPSession, Page } from "playwright-core";
import { trackErrors } from "./harness";
import { shots, journeyBrowser, frames } from "./journey";


const session = journeyBrowser();


/** A fresh editor on the start map (the root alone, selected), in English unless told otherwise. */
async function open(locale = "en"): Promise<{ page: Page; errors: string[]; cdp: CDPSession }> {
  const page = await session.browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = trackErrors(page);
  await page.goto(session.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
  await page.evaluate((l) => (window as any).nodeloomTest.run("updateSettings", { locale: l }), locale);
  await frames(page);
  const cdp = await page.context().newCDPSession(page);
  return { page, errors, cdp };
}

/** The document's topics by id: title, parent, position. */
function topics(page: Page): Promise<Record<string, { text: string; parentId: string | null; x: number; y: number }>> {
  return page.evaluate(() => {
    const doc = (window as any).nodeloomTest.state().live.document;
    const out: Record<string, { text: string; parentId: string | null; x: number; y: number }> = {};
    for (const [id, n] of Object.entries<any>(doc.nodes)) out[id] = { text: n.text, parentId: n.parentId, x: n.position.dx, y: n.position.dy };
    return out;
  });
}

const live = (page: Page) => page.evaluate(() => {
  const s = (window as any).nodeloomTest.state();
  return { selection: s.live.selection, primary: s.live.primarySelection, editing: s.live.editingNodeId, undo: s.live.undoStack.length, view: s.view };
});

/** The window point at the centre of a topic's box. */
async function centre(page: Page, id: string): Promise<{ x: number; y: number }> {
  const box = (await page.locator(`.topic[data-id="${id}"]`).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function dragBy(page: Page, id: string, dx: number, dy: number) {
  const from = await centre(page, id);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
  await frames(page);
}

/** The root with three children typed in through the capture box: "Alpha", "Beta", "Gamma". */
async function threeChildren(page: Page) {
  for (const name of ["Alpha", "Beta", "Gamma"]) {
    await page.evaluate(() => (window as any).nodeloomTest.run("select", ["root"]));
    await frames(page);
    await page.keyboard.press("Tab");
    await frames(page);
    await page.keyboard.type(name);
    await page.keyboard.press("Enter");
    await frames(page);
  }
  const byText = Object.fromEntries(Object.entries(await topics(page)).map(([id, t]) => [t.text, id]));
  return byText as Record<string, string>;
}

describe("typing and keys", () => {
  it("Tab adds a child, typing replaces its title, Enter stores it; Enter then adds a sibling; Ctrl+Z undoes", async () => {
    const { page, errors } = await open();
    await page.keyboard.press("Tab");
    await frames(page);
    await page.keyboard.type("Hello");
    // The title on the map changes only when the text is stored.
    expect(Object.values(await topics(page)).map((t) => t.text)).toContain("New Topic");
    await page.screenshot({ path: join(shots, "editing-typed-into.png") });
    await page.keyboard.press("Enter");
    await frames(page);
    let all = await topics(page);
    expect(Object.values(all).map((t) => t.text).sort()).toEqual(["Hello", "メインテーマ"]);
    // The box is emptied for the next title and keeps the focus, after Enter and after Escape alike.
    const focused = () => page.evaluate(() => [document.activeElement?.className, (document.activeElement as HTMLInputElement).value]);
    expect(await focused()).toEqual(["capture-box", ""]);
    await page.keyboard.type("Bye");
    await page.keyboard.press("Escape");
    await frames(page);
    expect(await focused()).toEqual(["capture-box", ""]);
    expect(Object.values(await topics(page)).map((t) => t.text).sort()).toEqual(["Hello", "メインテーマ"]);
    await page.keyboard.press("Enter");
    await frames(page);
    expect(Object.keys(await topics(page))).toHaveLength(3);
    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+z");
    await frames(page);
    all = await topics(page);
    expect(Object.values(all).map((t) => t.text)).toEqual(["メインテーマ", "New Topic"]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a Japanese conversion in the capture box: the confirming Enter stores nothing, the next one does; Escape drops it", async () => {
    const { page, cdp } = await open();
    await page.keyboard.press("Tab");
    await frames(page);
    await cdp.send("Input.imeSetComposition", { text: "よさん", selectionStart: 3, selectionEnd: 3 });
    await frames(page);
    expect(await page.locator(".capture-box").evaluate((el) => getComputedStyle(el).opacity)).toBe("1");
    await page.screenshot({ path: join(shots, "editing-composing.png") });
    await cdp.send("Input.insertText", { text: "予算" });
    await page.keyboard.press("Enter");
    await frames(page);
    let texts = Object.values(await topics(page)).map((t) => t.text);
    expect(texts).toContain("New Topic");
    await page.waitForTimeout(150);
    await page.keyboard.press("Enter");
    await frames(page);
    texts = Object.values(await topics(page)).map((t) => t.text);
    expect(texts).toContain("予算");
    expect(Object.keys(await topics(page))).toHaveLength(2);

    // Chinese, then Escape during the composition: the composition ends, nothing is stored.
    await cdp.send("Input.imeSetComposition", { text: "yusuan", selectionStart: 6, selectionEnd: 6 });
    await page.keyboard.press("Escape");
    await cdp.send("Input.insertText", { text: "预算" });
    await page.waitForTimeout(150);
    await page.keyboard.press("Escape");
    await frames(page);
    expect(Object.values(await topics(page)).map((t) => t.text)).not.toContain("预算");
    await page.close();
  });

  it("the edit box: double click opens it, a conversion's Enter does not end it, Shift+Enter breaks the line, Enter stores", async () => {
    const { page, cdp } = await open();
    await page.keyboard.press("Tab");
    await frames(page);
    const [child] = Object.keys(await topics(page)).filter((id) => id !== "root");
    const c = await centre(page, child);
    await page.mouse.dblclick(c.x, c.y);
    await frames(page);
    expect((await live(page)).editing).toBe(child);
    // "New Topic" is a placeholder title: the box opens empty.
    expect(await page.locator(".edit-box").inputValue()).toBe("");
    await cdp.send("Input.imeSetComposition", { text: "けいかく", selectionStart: 4, selectionEnd: 4 });
    await cdp.send("Input.insertText", { text: "計画" });
    await page.keyboard.press("Enter");
    await frames(page);
    expect((await live(page)).editing).toBe(child);
    await page.waitForTimeout(150);
    await page.keyboard.press("Shift+Enter");
    await page.keyboard.type("second 🚀");
    await page.screenshot({ path: join(shots, "editing-edit-box.png") });
    await page.keyboard.press("Enter");
    await frames(page);
    expect((await topics(page))[child].text).toBe("計画\nsecond 🚀");
    expect((await live(page)).editing).toBeNull();
    // The box gave the focus up as it went; the capture box has it again, and typing replaces the title.
    expect(await page.evaluate(() => document.activeElement?.className)).toBe("capture-box");
    await page.keyboard.type("Next");
    await page.keyboard.press("Enter");
    await frames(page);
    expect((await topics(page))[child].text).toBe("Next");
    // Escape leaves the title as it was, also now that the box blurs itself on the way out.
    await page.mouse.dblclick(c.x, c.y);
    await frames(page);
    await page.keyboard.type("dropped");
    await page.keyboard.press("Escape");
    await frames(page);
    expect((await topics(page))[child].text).toBe("Next");
    expect((await live(page)).editing).toBeNull();
    await page.close();
  });

  it("clicking from topic to topic keeps one focused capture box, which types into the topic clicked last", async () => {
    const { page, errors } = await open();
    const ids = await threeChildren(page);
    const mark = () => page.evaluate(() => {
      const box = document.querySelector<HTMLInputElement>(".capture-box")!;
      const first = ((window as any).firstCaptureBox ??= box);
      return { same: first === box, focused: document.activeElement === box, boxes: document.querySelectorAll(".capture-box").length };
    });
    for (const name of ["Alpha", "Beta", "Gamma", "Beta"]) {
      const at = await centre(page, ids[name]);
      await page.mouse.click(at.x, at.y);
      await frames(page);
      expect(await mark(), name).toEqual({ same: true, focused: true, boxes: 1 });
    }
    // A press on the empty canvas selects nothing and takes the focus from any field, this one
    // too; the box stays, unseen and read-only, and no letters reach a topic.
    await page.mouse.click(300, 720);
    await frames(page);
    expect(await mark()).toEqual({ same: true, focused: false, boxes: 1 });
    await page.keyboard.type("zz");
    await frames(page);
    expect(Object.values(await topics(page)).map((t) => t.text)).not.toContain("zz");
    const at = await centre(page, ids.Gamma);
    await page.mouse.click(at.x, at.y);
    await frames(page);
    await page.keyboard.type("Delta");
    await page.keyboard.press("Enter");
    await frames(page);
    const texts = Object.values(await topics(page)).map((t) => t.text);
    expect(texts).toEqual(expect.arrayContaining(["Alpha", "Beta", "Delta"]));
    expect(texts).not.toContain("Gamma");
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a text field elsewhere keeps its focus and its keys never reach a topic", async () => {
    const { page } = await open();
    await page.evaluate(() => {
      const field = document.createElement("input");
      field.id = "other-field";
      document.body.append(field);
      field.focus();
    });
    await frames(page);
    await page.keyboard.type("abc");
    await page.keyboard.press("Tab");
    await frames(page);
    expect(await page.locator("#other-field").inputValue()).toBe("abc");
    expect(Object.values(await topics(page)).map((t) => t.text)).toEqual(["メインテーマ"]);
    await page.close();
  });

  it("an edit made from the canvas shows there in its own frame, beside the canvas on the next and in the format panel on the one after; with a field beside it focused, at once", async () => {
    const { page, errors } = await open();
    const root = await centre(page, "root");
    await page.mouse.click(root.x, root.y);
    await frames(page);
    // The command runs at the start of a frame; what the page shows is read once React has drawn
    // the change, and again on the next frame.
    const seen = () =>
      page.evaluate(async () => {
        const t = (window as any).nodeloomTest;
        const read = () => ({
          topics: document.querySelectorAll(".canvas-area .topic").length,
          status: document.querySelector(".status-bar")!.textContent,
          outline: document.querySelectorAll(".outline-row").length,
          panel: document.querySelector<HTMLInputElement>(".format-panel .node-style-title")?.value,
        });
        await new Promise((r) => requestAnimationFrame(r));
        t.run("select", ["root"]);
        t.run("addChild");
        await Promise.resolve();
        await Promise.resolve();
        const first = read();
        await new Promise((r) => requestAnimationFrame(r));
        const next = read();
        await new Promise((r) => requestAnimationFrame(r));
        const live = t.state().live;
        return { first, next, after: read(), selected: live.document.nodes[live.primarySelection].text };
      });
    const fromCanvas = await seen();
    expect(fromCanvas.first.topics).toBe(2);
    expect(fromCanvas.first.status).toContain(": 1 ");
    expect(fromCanvas.first.outline).toBe(1);
    expect(fromCanvas.next.status).toContain(": 2 ");
    // The panel names the root until the frame after, then the new topic.
    expect([fromCanvas.first.panel, fromCanvas.next.panel]).toEqual(["メインテーマ", "メインテーマ"]);
    expect(fromCanvas.after.panel).toBe(fromCanvas.selected);
    expect(fromCanvas.selected).not.toBe("メインテーマ");
    // The outline lists a changed map a render later still, in the background.
    await expect.poll(() => page.locator(".outline-row").count()).toBe(2);
    // With the notes tab's title field focused, the views beside the canvas keep up at once.
    await page.click('[data-panel-tab="notes"]');
    await page.locator('input[data-field="text"]').focus();
    const fromField = await seen();
    expect(fromField.first.topics).toBe(3);
    expect(fromField.first.status).toContain(": 3 ");
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe("pointer gestures", () => {
  it("click, marquee, drag onto another topic, pull out to float, pan, and back by undo", async () => {
    const { page, errors } = await open();
    const ids = await threeChildren(page);
    const before = await topics(page);

    // Marquee around two topics.
    const a = await centre(page, ids.Alpha);
    const b = await centre(page, ids.Beta);
    await page.mouse.move(a.x - 120, a.y - 30);
    await page.mouse.down();
    await page.mouse.move(b.x + 120, b.y + 25, { steps: 5 });
    await page.screenshot({ path: join(shots, "editing-marquee.png") });
    await page.mouse.up();
    expect((await live(page)).selection.sort()).toEqual([ids.Alpha, ids.Beta].sort());
    expect(await page.locator(".marquee").count()).toBe(0);

    // Drag Gamma onto Alpha.
    const g = await centre(page, ids.Gamma);
    const target = await centre(page, ids.Alpha);
    await page.mouse.move(g.x, g.y);
    await page.mouse.down();
    await page.mouse.move(target.x + 10, target.y + 4, { steps: 10 });
    await page.screenshot({ path: join(shots, "editing-drag-guide.png") });
    await page.mouse.up();
    await frames(page);
    expect((await topics(page))[ids.Gamma].parentId).toBe(ids.Alpha);

    // Pull Beta far below: it floats where it was dropped.
    await dragBy(page, ids.Beta, 0, 360);
    expect((await topics(page))[ids.Beta].parentId).toBeNull();

    // Space-drag pans and moves no topic.
    const panStart = await topics(page);
    const view = (await live(page)).view;
    await page.keyboard.down("Space");
    const p = await centre(page, ids.Alpha);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.mouse.move(p.x + 150, p.y + 80, { steps: 5 });
    await page.mouse.up();
    await page.keyboard.up("Space");
    await frames(page);
    expect(await topics(page)).toEqual(panStart);
    expect((await live(page)).view.offset).toEqual({ x: view.offset.x + 150, y: view.offset.y + 80 });

    await page.keyboard.press("Control+z");
    await page.keyboard.press("Control+z");
    await frames(page);
    expect(await topics(page)).toEqual(before);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("a drag whose release never arrives ends, and Space held is cleared, when the window loses the focus", async () => {
    const { page } = await open();
    const ids = await threeChildren(page);
    const g = await centre(page, ids.Gamma);
    await page.mouse.move(g.x, g.y);
    await page.mouse.down();
    await page.mouse.move(g.x + 40, g.y + 300, { steps: 5 });
    // Space is held too; its release is lost with the focus.
    await page.keyboard.down("Space");
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().spaceHeld)).toBe(true);
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    await frames(page);
    const s = await page.evaluate(() => (window as any).nodeloomTest.state());
    expect([s.gesture.kind, s.spaceHeld]).toEqual(["none", false]);
    expect(await page.locator(".topic.dragged").count()).toBe(0);
    await page.mouse.up();
    await page.close();
  });
});

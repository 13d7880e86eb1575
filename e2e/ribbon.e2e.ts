// The ribbon and the format panel in Chromium: every button and menu runs its row of the command
// table and shows its state, every panel control writes its field as one undo step, text fields
// take input-method compositions as one step, and buttons never keep the keyboard focus.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { trackErrors } from "./harness";
import { shots, journeyBrowser, frames } from "./journey";


const session = journeyBrowser();

const state = <T>(page: Page, read: string): Promise<T> =>
  page.evaluate((r) => new Function("s", `return ${r}`)((window as any).nodeloomTest.state()), read) as Promise<T>;
const undoDepth = (page: Page) => state<number>(page, "s.live.undoStack.length");
const run = (page: Page, id: string, ...args: unknown[]) =>
  page.evaluate(([i, a]) => (window as any).nodeloomTest.run(i, ...(a as unknown[])), [id, args] as const);

/** An editor on a root with two children (n1, n2), the first selected, in English. */
async function open(): Promise<{ page: Page; errors: string[] }> {
  const page = await session.browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = trackErrors(page).filter((e) => !e.includes("app-icon"));
  await page.goto(session.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area .topic"));
  await page.evaluate(() => {
    const t = (window as any).nodeloomTest;
    t.run("updateSettings", { locale: "en" });
    t.run("addChild");
    t.run("select", ["root"]);
    t.run("addChild");
    const ids = Object.keys(t.state().live.document.nodes).filter((id) => id !== "root");
    t.run("select", [ids[0]]);
  });
  await frames(page);
  return { page, errors };
}

const firstChild = (page: Page) => state<string>(page, "s.live.document.nodes.root.childIds[0]");

describe("ribbon", () => {
  it("runs each button's command, shows its state and keeps no focus", async () => {
    const { page, errors } = await open();
    const click = async (sel: string) => {
      await page.click(sel);
      await frames(page);
      expect(await page.evaluate(() => document.activeElement?.tagName)).not.toBe("BUTTON");
    };
    const count = () => state<number>(page, "Object.keys(s.live.document.nodes).length");

    await click('[data-command="addChild"]');
    expect(await count()).toBe(4);
    await click('[data-command="addSibling"]');
    expect(await count()).toBe(5);
    await click('[data-command="deleteNode"]');
    expect(await count()).toBe(4);
    await click('[data-command="undo"]');
    expect(await count()).toBe(5);
    await click('[data-command="redo"]');
    expect(await count()).toBe(4);
    await click('[data-command="copy"]');
    await click('[data-command="paste"]');
    expect(await count()).toBe(5);
    await click('[data-command="cut"]');
    expect(await count()).toBe(4);
    // The typed key goes to the map, not to the last clicked button.
    await page.keyboard.press("Tab");
    await frames(page);
    expect(await count()).toBe(5);
    // File, find and rename commands come from other parts of the program: greyed until they exist.
    for (const id of ["newTab", "open", "save", "saveAs", "openFind", "openRename"]) {
      const missing = (await page.getAttribute(`[data-command="${id}"]`, "data-missing")) !== null;
      expect(await page.isDisabled(`[data-command="${id}"]`)).toBe(missing);
    }
    await page.screenshot({ path: join(shots, "ribbon-start.png") });

    await click('[data-tab="insert"]');
    await run(page, "select", [await firstChild(page), await state<string>(page, "s.live.document.nodes.root.childIds[1]")]);
    await click('[data-command="addRelationship"]');
    expect(await state<number>(page, "s.live.document.relationships.length")).toBe(1);
    await click('[data-command="removeRelationships"]');
    expect(await state<number>(page, "s.live.document.relationships.length")).toBe(0);

    await click('[data-tab="view"]');
    await click('[data-command="zoomIn"]');
    expect(await page.textContent(".zoom-label")).toBe("110%");
    await run(page, "setZoom", 0.4);
    await click('[data-command="zoomOut"]');
    expect([await state(page, "s.view.zoom"), await page.textContent(".zoom-label")]).toEqual([0.4, "40%"]);
    for (const [command, read] of [
      ["toggleShowGrid", "s.settings.showGrid"],
      ["toggleShowTabBar", "s.settings.showTabBar"],
      ["toggleSidebar", "s.sidebarOpen"],
      ["togglePanel", "s.shell.panelOpen"],
    ] as const) {
      const before = await state<boolean>(page, read);
      await click(`[data-command="${command}"]`);
      expect(await state<boolean>(page, read)).toBe(!before);
      expect(await page.getAttribute(`[data-command="${command}"]`, "class")).toContain(before ? "ribbon-button" : "active");
    }
    await click('[data-command="toggleFocus"]');
    expect(await page.getAttribute('[data-command="toggleFocus"]', "class")).toContain("active");
    await click('[data-command="clearFocus"]');
    expect(await state(page, "s.focusId")).toBeNull();
    await click('[data-command="collapseAll"]');
    await click('[data-command="expandAll"]');
    expect(await state(page, "Object.values(s.live.document.nodes).some((n) => n.isCollapsed)")).toBe(false);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("opens one menu at a time, closes it by a press outside the ribbon, and runs its options", async () => {
    const { page } = await open();
    await page.click('[data-tab="pageStyle"]');
    await page.click('[data-command="layoutPicker"]');
    await page.click('[data-command="edgePicker"]');
    expect(await page.locator(".ribbon-menu").count()).toBe(1);
    await page.locator(".ribbon-menu-edge").waitFor();
    await page.mouse.click(700, 60); // an empty spot of the content row
    expect(await page.locator(".ribbon-menu-edge").count()).toBe(1);
    await page.mouse.click(300, 600); // the canvas
    expect(await page.locator(".ribbon-menu").count()).toBe(0);
    await page.click('[data-command="layoutPicker"]');
    await page.click('.ribbon-menu-layout [data-option="4"]');
    expect([await state(page, "s.live.document.layout"), await page.locator(".ribbon-menu").count()]).toEqual([4, 0]);
    expect(await page.textContent('[data-command="layoutPicker"]')).toContain("Radial");
    await page.click('[data-command="edgePicker"]');
    await page.click('.ribbon-menu-edge [data-option="2"]');
    expect(await state(page, "s.live.document.edgeStyle")).toBe(2);
    await page.screenshot({ path: join(shots, "ribbon-pagestyle.png") });

    // The export menu is there on every tab, with its entries greyed until the export commands exist.
    for (const tab of ["start", "insert", "pageStyle", "view"]) {
      await page.click(`[data-tab="${tab}"]`);
      expect(await page.locator('[data-command="exportPicker"]').count()).toBe(1);
    }
    await page.click('[data-command="exportPicker"]');
    expect(await page.locator(".ribbon-menu-export .menu-option").allTextContents()).toEqual(["JSON", "PNG", "JPG", "SVG", "PDF", "MD", "TXT", "OPML"]);
    // Collapsed: no content row, so no export menu; a tab click brings the row back.
    await page.click(".ribbon-collapse");
    expect(await page.locator('[data-command="exportPicker"]').count()).toBe(0);
    await page.click('[data-tab="insert"]');
    expect(await page.locator(".ribbon-content").count()).toBe(1);
    await page.dblclick('[data-tab="view"]');
    expect(await state(page, "s.shell.ribbonCollapsed")).toBe(true);
    await page.close();
  });

  it("switches light and dark, shows the unsaved marker and the untitled name, and opens settings", async () => {
    const { page } = await open();
    expect(await page.textContent(".ribbon-file-name")).toBe("Untitled Mind Map");
    expect(await page.locator(".ribbon-unsaved").count()).toBe(1);
    await page.click(".theme-light");
    expect(await state(page, "s.settings.darkMode")).toBe(true);
    expect(await page.getAttribute(".app-root", "data-theme")).toBe("dark");
    expect(await page.getAttribute(".theme-dark", "class")).toContain("active");
    await page.screenshot({ path: join(shots, "ribbon-dark.png") });
    await page.click(".theme-light");
    expect(await state(page, "s.settings.darkMode")).toBe(false);
    await page.click(".ribbon-settings");
    expect(await state(page, "s.dialog")).toBe("settings");
    await page.close();
  });
});

/** A 2 × 1 PNG whose pixels are fully transparent. */
function transparentPng(): Buffer {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (b: Buffer) => { let c = 0xffffffff; for (const x of b) c = crcTable[(c ^ x) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type: string, data: Buffer) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    const td = Buffer.concat([Buffer.from(type), data]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(td));
    return Buffer.concat([len, td, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(2, 0); ihdr.writeUInt32BE(1, 4); ihdr[8] = 8; ihdr[9] = 6;
  const raw = Buffer.from([0, 0, 0, 0, 0, 0, 0, 0, 0]);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

describe("format panel", () => {
  it("writes each control's field as one undo step", async () => {
    const { page, errors } = await open();
    const step = async (act: () => Promise<unknown>, read: string, expected: unknown) => {
      const depth = await undoDepth(page);
      await act();
      await frames(page);
      expect(await state(page, read)).toEqual(expected);
      expect(await undoDepth(page)).toBe(depth + 1);
    };
    const n = await firstChild(page);
    // The header names the topic on one line; a press on it never puts a caret there.
    await run(page, "updateNode", n, { text: "企画\n調査 🚀" });
    await frames(page);
    expect(await page.inputValue(".node-style-title")).toBe("企画 調査 🚀");
    await page.click(".node-style-title", { force: true });
    expect(await page.evaluate(() => document.activeElement?.classList.contains("node-style-title"))).toBe(false);
    const all = (field: string) => `[...new Set(Object.values(s.live.document.nodes).map((n) => n.${field}))]`;
    await step(() => page.fill('[data-field="fontSize"]', "20"), all("fontSize"), [20]);
    await step(() => page.fill('[data-field="borderWidth"]', "0"), all("borderWidth"), [0]);
    expect(await page.textContent(".panel-field:has([data-field=borderWidth]) .panel-label")).toBe("Border Width (0)");
    await step(() => page.click('[data-field="hasShadow"]'), all("hasShadow"), [false]);
    await step(() => page.click('[data-shape="ellipse"]'), all("shape"), ["ellipse"]);
    await step(() => page.click(".color-dots >> nth=0 >> .color-dot >> nth=2"), all("color"), [4282759121]);
    await step(() => page.click(".color-dots >> nth=1 >> .color-dot >> nth=1"), all("textColor"), [4294967295]);
    await step(() => page.click('[data-emoji="💡"]'), `s.live.document.nodes["${n}"].icon`, "💡");
    await step(() => page.click('[data-emoji="💡"]'), `s.live.document.nodes["${n}"].icon`, null);
    await page.click('[data-category="cuteAnimals"]');
    expect(await page.locator(".emoji-grid .emoji").count()).toBe(72);

    // The font list is our own: each entry is drawn in its own font.
    await page.click('[data-field="fontFamily"]');
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('[data-font="Georgia"]')!).fontFamily)).toContain("Georgia");
    await step(() => page.click('[data-font="Georgia"]'), all("fontFamily"), ["Georgia"]);
    // A stored font outside the list is shown as it is, not as the first entry.
    await run(page, "updateAllNodes", { fontFamily: "Comic Neue" });
    await frames(page);
    expect(await page.textContent(".font-list-value")).toBe("Comic Neue");

    // Enter on a colour dot reached from the keyboard picks that dot, not the first.
    await page.focus(".color-dots >> nth=0 >> .color-dot >> nth=5");
    await step(() => page.keyboard.press("Enter"), all("color"), [4289830105]);

    await page.click('[data-panel-tab="spacing"]');
    await step(() => page.fill('[data-field="nodeSpacingH"]', "260"), "s.live.document.nodeSpacingH", 260);
    await step(() => page.fill('[data-field="nodeSpacingV"]', "80"), "s.live.document.nodeSpacingV", 80);
    await step(() => page.fill('[data-field="lineWidth"]', "4"), "s.live.document.lineWidth", 4);
    await step(() => page.click('[data-field="branchFreeLayout"]'), "s.live.document.branchFreeLayout", true);
    await step(() => page.click('[data-field="siblingAlignment"]'), "s.live.document.siblingAlignment", true);

    await page.click('[data-panel-tab="theme"]');
    await step(() => page.click('[data-preset="forest"]'), "[s.live.document.themePresetId, s.live.document.bgColor]", ["forest", "#f5faf5"]);
    expect(await page.getAttribute('[data-preset="forest"]', "class")).toContain("active");
    await step(() => page.click('[data-rainbow="rainbow1"]'), "s.live.document.rainbowVariant", "rainbow1");
    await step(() => page.click('[data-field="handDrawnStyle"]'), "s.live.document.handDrawnStyle", true);
    await page.screenshot({ path: join(shots, "panel-theme.png") });

    await page.click('[data-panel-tab="background"]');
    await step(() => page.click('[data-mode="none"]'), "s.live.document.bgMode", "none");
    await step(() => page.click('[data-mode="color"]'), "s.live.document.bgMode", "color");
    await step(() => page.click('[data-color="#fff0f5"]'), "s.live.document.bgColor", "#fff0f5");
    await step(() => page.click('[data-gradient="Aurora"]'), "s.live.document.bgColor", "linear-gradient(135deg, #e8eaf6 0%, #c5cae9 33%, #b2dfdb 66%, #c8e6c9 100%)");
    expect(await page.inputValue('[data-field="bgColor"]')).toBe("#fafafa");
    await page.screenshot({ path: join(shots, "panel-gradient.png") });
    await step(() => page.click('[data-mode="image"]'), "s.live.document.bgMode", "image");

    // A transparent picture comes back as a JPEG on white.
    const chooser = page.waitForEvent("filechooser");
    await page.click('[data-command="chooseBackgroundPicture"]');
    await (await chooser).setFiles({ name: "clear.png", mimeType: "image/png", buffer: transparentPng() });
    await page.waitForFunction(() => (window as any).nodeloomTest.state().live.document.bgImageData);
    const pixel = await page.evaluate(async () => {
      const image = new Image();
      image.src = (window as any).nodeloomTest.state().live.document.bgImageData;
      await image.decode();
      const c = document.createElement("canvas");
      c.width = image.width; c.height = image.height;
      const g = c.getContext("2d")!;
      g.drawImage(image, 0, 0);
      return [image.width, image.height, ...g.getImageData(0, 0, 1, 1).data];
    });
    expect(pixel.slice(0, 2)).toEqual([2, 1]);
    expect(Math.min(...pixel.slice(2, 5))).toBeGreaterThan(245);
    expect(await page.textContent(".panel-field:has([data-field=bgImageOpacity]) .panel-label")).toBe("Opacity (100%)");
    await step(() => page.fill('[data-field="bgImageOpacity"]', "35"), "s.live.document.bgImageOpacity", 0.35);
    await step(() => page.click('[data-fit="contain"]'), "s.live.document.bgImageFit", "contain");
    await step(() => page.click('[data-command="removeBackgroundPicture"]'), "[s.live.document.bgMode, s.live.document.bgImageData]", ["image", null]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("takes an input-method word into the title as one undo step, and a cleared title takes only the new text", async () => {
    const { page } = await open();
    const n = await firstChild(page);
    await page.click('[data-panel-tab="notes"]');
    const title = page.locator('input[data-field="text"]');
    const cdp = await page.context().newCDPSession(page);
    await title.click();
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    let depth = await undoDepth(page);
    for (const text of ["k", "か", "かn", "かん", "かんじ"]) {
      await cdp.send("Input.imeSetComposition", { text, selectionStart: text.length, selectionEnd: text.length });
    }
    await cdp.send("Input.insertText", { text: "漢字" });
    await frames(page);
    expect(await state(page, `s.live.document.nodes["${n}"].text`)).toBe("漢字");
    expect(await undoDepth(page)).toBe(depth + 1);
    // Typing plain letters is stored on Enter, as one step.
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("Bud");
    depth = await undoDepth(page);
    await page.keyboard.press("Enter");
    expect([await state(page, `s.live.document.nodes["${n}"].text`), await undoDepth(page)]).toEqual(["Bud", depth + 1]);
    // Emptied and left: the new-topic text is stored and shown.
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Backspace");
    await page.locator('input[data-field="link"]').click();
    expect([await state(page, `s.live.document.nodes["${n}"].text`), await title.inputValue()]).toEqual(["New Topic", "New Topic"]);
    // Typing in a field and then pressing on another topic stores the text in the first one.
    await page.keyboard.type("https://example.org");
    const other = await state<string>(page, "s.live.document.nodes.root.childIds[1]");
    const box = (await page.locator(`.topic[data-id="${other}"]`).boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await frames(page);
    expect([await state(page, `s.live.document.nodes["${n}"].link`), await state(page, `s.live.document.nodes["${other}"].link ?? null`)]).toEqual(["https://example.org", null]);
    await page.close();
  });
});

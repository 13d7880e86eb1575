import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { productionBundle, serveBundle, trackErrors } from "./harness";
import { shots, journeyBrowser } from "./journey";
import { overlapMap, picture, showcaseMap } from "./fixtures/canvasMaps";
import { edgePath } from "../geometry/edgePath";
import { relationshipPath } from "../geometry/relationshipPath";
import { visibleTopics } from "../geometry/visibility";
import type { MapDocument } from "../core/model";


const session = journeyBrowser();

async function openWith(
  doc: MapDocument,
  settings: Record<string, unknown> = {},
  asIs = false,
): Promise<{ page: Page; errors: string[] }> {
  const page = await session.browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = trackErrors(page);
  await page.goto(session.url);
  await page.waitForFunction(() => "nodeloomTest" in window && document.querySelector(".canvas-area"));
  await page.evaluate(
    ([map, change, keep]) => {
      const t = (window as any).nodeloomTest;
      t.patch((s: any) => ({ settings: { ...s.settings, ...change } }));
      t.loadMap(map, { asIs: keep });
    },
    [doc, settings, asIs] as const,
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return { page, errors };
}

/** Where the page draws things: box centres, edge and cross-link path data, the view and the area. */
function geometry(page: Page) {
  return page.evaluate(() => {
    const area = document.querySelector(".canvas-area")!.getBoundingClientRect();
    const boxes: Record<string, { x: number; y: number; w: number; h: number }> = {};
    for (const el of document.querySelectorAll<HTMLElement>(".topic")) {
      const r = el.getBoundingClientRect();
      boxes[el.dataset.id!] = { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    }
    const attr = (sel: string, name: string) => [...document.querySelectorAll(sel)].map((e) => e.getAttribute(name)!);
    return {
      area: { left: area.left, top: area.top, width: area.width, height: area.height },
      view: (window as any).nodeloomTest.state().view as { offset: { x: number; y: number }; zoom: number },
      boxes,
      edges: attr(".edge", "d"),
      crossLinks: attr(".cross-link", "d"),
      markers: attr(".cross-link", "marker-end"),
      doc: (window as any).nodeloomTest.state().live.document as MapDocument,
    };
  });
}

function expectedEdges(doc: MapDocument): string[] {
  const paths: string[] = [];
  for (const p of visibleTopics(doc, null)) {
    if (p.isCollapsed) continue;
    for (const id of p.childIds) {
      const c = doc.nodes[id];
      paths.push(edgePath(doc.edgeStyle, p.position.dx, p.position.dy, c.position.dx, c.position.dy));
    }
  }
  return paths;
}

describe("canvas drawing", () => {
  it.each([
    { name: "bezier", edgeStyle: 0 },
    { name: "straight", edgeStyle: 1 },
    { name: "orthogonal", edgeStyle: 2 },
  ])("places boxes, edges and cross-links for $name edges", async ({ name, edgeStyle }) => {
    const { page, errors } = await openWith(showcaseMap(edgeStyle));
    const g = await geometry(page);
    // Loading lays the map out again with the page's own text measurement.
    const doc = g.doc;
    await page.screenshot({ path: join(shots, `canvas-${name}.png`) });

    const root = doc.nodes.root.position;
    expect(g.view).toEqual({ offset: { x: g.area.width / 2 - root.dx, y: g.area.height / 2 - root.dy }, zoom: 1 });
    const shown = visibleTopics(doc, null).map((n) => n.id);
    expect(Object.keys(g.boxes).sort()).toEqual([...shown].sort());
    expect(shown).not.toContain("f1");
    for (const id of shown) {
      const { dx, dy } = doc.nodes[id].position;
      expect(g.boxes[id].x).toBeCloseTo(g.area.left + dx + g.view.offset.x, 0);
      expect(g.boxes[id].y).toBeCloseTo(g.area.top + dy + g.view.offset.y, 0);
    }
    expect(g.edges).toEqual(expectedEdges(doc));

    // The cross-link into the collapsed branch is left out; the others end in their colour's arrow.
    const [rect, float, diamond, badlink] = ["rect", "float", "diamond", "badlink"].map((id) => doc.nodes[id].position);
    expect(g.crossLinks).toEqual([
      relationshipPath(rect.dx, rect.dy, float.dx, float.dy),
      relationshipPath(diamond.dx, diamond.dy, badlink.dx, badlink.dy),
    ]);
    expect(g.markers).toEqual(["url(#relArrow-7c5cbf)", "url(#relArrow-0a84ff)"]);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("draws every row and the collapse control in both forms", async () => {
    const { page, errors } = await openWith(showcaseMap());
    const rows = await page.evaluate(() => {
      const q = (id: string, sel: string) => document.querySelector(`[data-id="${id}"] ${sel}`);
      const box = (id: string) => getComputedStyle(document.querySelector(`[data-id="${id}"]`)!);
      return {
        icon: q("rows", ".topic-icon")?.textContent,
        subtitle: q("rows", ".topic-subtitle")?.textContent,
        link: (q("rows", ".topic-link") as HTMLElement | null)?.getBoundingClientRect().width,
        badLink: q("badlink", ".topic-link"),
        picture: (q("rows", ".topic-picture") as HTMLImageElement | null)?.naturalWidth,
        note: q("rows", ".topic-note")?.textContent,
        width: document.querySelector<HTMLElement>('[data-id="rows"]')!.getBoundingClientRect().width,
        count: q("folded", ".collapse-count")?.textContent,
        expandedCount: q("root", ".collapse-count"),
        radii: ["rect", "ellipse", "diamond", "root"].map((id) => box(id).borderTopLeftRadius),
        // Chromium snaps computed border widths to whole device pixels, so read what the box asks for.
        borders: ["diamond", "rect"].map((id) => document.querySelector<HTMLElement>(`[data-id="${id}"]`)!.style.borderWidth),
      };
    });
    expect(rows).toMatchObject({
      icon: "🚀",
      subtitle: "Subtitle\nline",
      badLink: null,
      picture: 80,
      note: "Note line one\n  indented line two",
      width: 320,
      count: "3",
      expandedCount: null,
      borders: ["0px", "1.5px"],
    });
    expect(rows.link).toBeLessThanOrEqual(220);
    expect(rows.radii[0]).toBe("4px");
    expect(rows.radii[1]).toBe("50%");
    expect(rows.radii.slice(2)).toEqual(["18px", "18px"]);

    // The collapse control expands the branch through the editing operations.
    await page.click('[data-id="folded"] .collapse-control');
    const after = await geometry(page);
    expect(Object.keys(after.boxes)).toEqual(expect.arrayContaining(["f1", "f2", "f3"]));
    expect(await page.evaluate(() => (window as any).nodeloomTest.state().live.undoStack.length)).toBe(1);
    expect(errors).toEqual([]);
    await page.close();
  });

  it("stacks selected topics above the rest and the marquee, dragged topics above everything", async () => {
    const { page } = await openWith(overlapMap(), {}, true);
    // Hit testing skips elements that take no pointer events; the marquee takes none.
    await page.addStyleTag({ content: ".marquee { pointer-events: auto !important; }" });
    const topAt = (id: string) =>
      page.evaluate((target) => {
        const g = document.querySelector(`[data-id="${target}"]`)!.getBoundingClientRect();
        const hit = document.elementFromPoint(g.left + g.width / 2, g.top + g.height / 2);
        return hit?.closest(".topic, .marquee") ? (hit.closest(".topic") as HTMLElement | null)?.dataset.id ?? "marquee" : null;
      }, id);
    const patch = (change: string) => page.evaluate((c) => (window as any).nodeloomTest.patch(new Function("s", c)), change);

    // Drawing order is root, b, a: the later topic covers the earlier one.
    await patch("return { live: { ...s.live, selection: [], primarySelection: null } }");
    expect(await topAt("b")).toBe("a");
    await patch("return { gesture: { ...s.gesture, marquee: { start: { x: 200, y: 250 }, end: { x: 420, y: 360 } } } }");
    expect(await topAt("b")).toBe("marquee");
    await patch('return { live: { ...s.live, selection: ["b"], primarySelection: "b" } }');
    expect(await topAt("b")).toBe("b");
    await patch('return { gesture: { ...s.gesture, draggedIds: new Set(["a"]) } }');
    expect(await topAt("b")).toBe("a");
    // A dragged topic's edges disappear.
    expect((await geometry(page)).edges).toHaveLength(1);
    await page.screenshot({ path: join(shots, "canvas-stacking.png") });
    await page.close();
  });

  it("zooms about the top-left corner with Ctrl+wheel, scaling boxes and edges together", async () => {
    const { page } = await openWith(showcaseMap());
    const before = await geometry(page);
    const doc = before.doc;
    await page.mouse.move(600, 400);
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -500);
    await page.keyboard.up("Control");
    await page.waitForFunction(() => (window as any).nodeloomTest.state().view.zoom === 2);
    const after = await geometry(page);
    expect(after.view.offset).toEqual(before.view.offset);
    expect(after.boxes.root.w).toBeCloseTo(2 * before.boxes.root.w, 0);
    const { dx, dy } = doc.nodes.root.position;
    expect(after.boxes.root.x).toBeCloseTo(after.area.left + (dx + after.view.offset.x) * 2, 0);
    expect(after.boxes.root.y).toBeCloseTo(after.area.top + (dy + after.view.offset.y) * 2, 0);
    // A plain wheel pans instead.
    await page.mouse.wheel(0, 120);
    await page.waitForFunction((y) => (window as any).nodeloomTest.state().view.offset.y === y - 60, after.view.offset.y);
    await page.close();
  });

  it("shows only the focused branch in focus mode", async () => {
    const doc = showcaseMap();
    const { page } = await openWith(doc);
    await page.evaluate(() => (window as any).nodeloomTest.patch(() => ({ focusId: "rows" })));
    const g = await geometry(page);
    expect(Object.keys(g.boxes).sort()).toEqual(["root", "rows"]);
    await page.close();
  });

  it.each([
    { name: "dark-handdrawn", doc: { handDrawnStyle: true }, settings: { darkMode: true } },
    { name: "grid-color", doc: { bgMode: "color", bgColor: "#fff3e0" }, settings: { showGrid: true } },
    { name: "gradient", doc: { bgMode: "color", bgColor: "linear-gradient(135deg, #e0f7fa 0%, #80deea 100%)" }, settings: { performanceMode: true } },
    { name: "picture-contain", doc: { bgMode: "image", bgImageData: picture, bgImageFit: "contain", bgImageOpacity: 0.5 }, settings: { showGrid: true } },
  ])("draws the $name look", async ({ name, doc, settings }) => {
    const map = { ...showcaseMap(), ...doc } as MapDocument;
    const { page, errors } = await openWith(map, settings);
    await page.screenshot({ path: join(shots, `canvas-${name}.png`) });
    const look = await page.evaluate(() => {
      const root = document.querySelector<HTMLElement>('[data-id="root"]')!;
      const bg = getComputedStyle(document.querySelector(".canvas-bg")!);
      const picture = document.querySelector<HTMLImageElement>(".canvas-bg-picture");
      return {
        transform: root.style.transform,
        border: getComputedStyle(root).borderTopStyle,
        fill: getComputedStyle(root).backgroundColor,
        shadow: getComputedStyle(root).boxShadow,
        bg: bg.backgroundImage !== "none" ? bg.backgroundImage : bg.backgroundColor,
        grid: document.querySelector(".canvas-grid") !== null,
        picture: picture && { fit: getComputedStyle(picture).objectFit, opacity: getComputedStyle(picture).opacity },
        edgeDash: getComputedStyle(document.querySelector(".edge")!).strokeDasharray,
      };
    });
    if (name === "dark-handdrawn") {
      expect(look).toMatchObject({ transform: "translate(-50%, -50%) rotate(-0.1568deg)", border: "dashed", fill: "rgb(28, 28, 30)", bg: "rgb(13, 13, 13)", edgeDash: "8px, 4px" });
    }
    if (name === "grid-color") expect(look).toMatchObject({ bg: "rgb(255, 243, 224)", grid: true, border: "solid" });
    if (name === "gradient") expect(look).toMatchObject({ bg: expect.stringContaining("linear-gradient"), shadow: expect.stringContaining("0px 0px 0px 3px") });
    if (name === "picture-contain") expect(look.picture).toEqual({ fit: "contain", opacity: "0.5" });
    expect(errors).toEqual([]);
    await page.close();
  });
});

describe("production bundle", () => {
  it("carries no test hooks, starts on the home screen, and Create New shows a centred new map", async () => {
    for (const file of readdirSync(join(productionBundle, "static"))) {
      expect(readFileSync(join(productionBundle, "static", file), "utf8")).not.toMatch(/nodeloomTest|installTestHooks/);
    }
    const prod = await serveBundle(productionBundle);
    const page = await session.browser.newPage({ viewport: { width: 1280, height: 800 } });
    const errors = trackErrors(page);
    await page.goto(prod.url);
    // A first start has no session to restore: the home screen, whose Create New opens a map.
    await page.locator(".home-screen .home-create").click();
    const root = page.locator('[data-id="root"]');
    await root.waitFor();
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const [box, area, hooks] = await Promise.all([
      root.boundingBox(),
      page.locator(".canvas-area").boundingBox(),
      page.evaluate(() => "nodeloomTest" in window),
    ]);
    expect(hooks).toBe(false);
    expect(await root.textContent()).toBe("メインテーマ");
    expect(box!.x + box!.width / 2).toBeCloseTo(area!.x + area!.width / 2, 0);
    expect(box!.y + box!.height / 2).toBeCloseTo(area!.y + area!.height / 2, 0);
    await page.screenshot({ path: join(shots, "canvas-start.png") });
    expect(errors).toEqual([]);
    await page.close();
    await prod.close();
  });
});

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { showcaseMap } from "../fixtures/canvasMaps";
import { edgePath } from "../../geometry/edgePath";
import { visibleTopics } from "../../geometry/visibility";
import type { MapDocument } from "../../core/model";
import { HostProcess, pixel, screenshotDir, windowScreenshot } from "./hostProcess";

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

interface Drawn {
  area: Box;
  offset: { x: number; y: number };
  zoom: number;
  doc: MapDocument;
  boxes: Record<string, Box & { text: string; fill: string }>;
  edges: string[];
  crossLinks: number;
  count: string | null;
  dark: boolean;
}

function expectedEdges(doc: MapDocument): string[] {
  const paths: string[] = [];
  for (const parent of visibleTopics(doc, null)) {
    if (parent.isCollapsed) continue;
    for (const id of parent.childIds) {
      const child = doc.nodes[id];
      paths.push(edgePath(doc.edgeStyle, parent.position.dx, parent.position.dy, child.position.dx, child.position.dy));
    }
  }
  return paths;
}

describe("the canvas in the nodeloom window", () => {
  let host: HostProcess;

  beforeAll(async () => {
    host = new HostProcess();
    await host.ready();
    await host.hooksReady(".canvas-area");
  });
  afterAll(() => host.stop());

  /** Loads a map with these settings, lets it paint, and reads where the page drew everything. */
  function show(doc: MapDocument, settings: Record<string, unknown>): Promise<Drawn> {
    return host.evaluate<Drawn>(`
      const t = window.nodeloomTest;
      t.patch((s) => ({ settings: { ...s.settings, ...${JSON.stringify(settings)} } }));
      t.loadMap(${JSON.stringify(doc)});
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      await document.fonts.ready;
      // Let pictures decode and the window's compositor show the frame.
      await new Promise((r) => setTimeout(r, 400));
      const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; };
      const boxes = {};
      for (const el of document.querySelectorAll(".topic"))
        boxes[el.dataset.id] = { ...rect(el), text: el.textContent, fill: getComputedStyle(el).backgroundColor };
      const state = t.state();
      return {
        area: rect(document.querySelector(".canvas-area")),
        offset: state.view.offset,
        zoom: state.view.zoom,
        doc: state.live.document,
        boxes,
        edges: [...document.querySelectorAll(".edge")].map((e) => e.getAttribute("d")),
        crossLinks: document.querySelectorAll(".cross-link").length,
        count: document.querySelector('[data-id="folded"] .collapse-count')?.textContent ?? null,
        dark: document.querySelector(".app-root").dataset.theme === "dark",
      };`);
  }

  it.each([
    { name: "bezier", edgeStyle: 0, look: {}, settings: { darkMode: false } },
    { name: "straight", edgeStyle: 1, look: {}, settings: { darkMode: false } },
    { name: "orthogonal", edgeStyle: 2, look: {}, settings: { darkMode: false } },
    { name: "dark-handdrawn", edgeStyle: 0, look: { handDrawnStyle: true }, settings: { darkMode: true } },
  ])("draws the showcase map with $name edges where its layout places it", async ({ name, edgeStyle, look, settings }) => {
    const drawn = await show({ ...showcaseMap(edgeStyle), ...look }, settings);
    const shot = join(screenshotDir, `canvas-${name}.png`);
    windowScreenshot("Nodeloom", shot);

    const { doc, area, offset, boxes } = drawn;
    expect(drawn.dark).toBe(settings.darkMode);
    expect(drawn.zoom).toBe(1);
    const shown = visibleTopics(doc, null).map((n) => n.id);
    expect(Object.keys(boxes).sort()).toEqual([...shown].sort());
    expect(shown).toEqual(expect.arrayContaining(["rect", "ellipse", "diamond", "rows", "float", "floatChild"]));
    expect(shown).not.toContain("f1");
    // Every box's centre sits at its mapped position moved by the view's offset.
    for (const id of shown) {
      const { dx, dy } = doc.nodes[id].position;
      expect(boxes[id].left + boxes[id].width / 2).toBeCloseTo(area.left + dx + offset.x, 0);
      expect(boxes[id].top + boxes[id].height / 2).toBeCloseTo(area.top + dy + offset.y, 0);
    }
    // The root is centred in the canvas area when the map is loaded.
    expect(boxes.root.left + boxes.root.width / 2).toBeCloseTo(area.left + area.width / 2, 0);
    expect(drawn.edges).toEqual(expectedEdges(doc));
    expect(drawn.crossLinks).toBe(2);
    expect(drawn.count).toBe("3");
    expect(boxes.root.text).toBe("メインテーマ");

    // The window shows what the page drew: inside the root's box, just past its border, is the
    // box's own fill, and the picture holds many colours (text, emoji, edges).
    const root = boxes.root;
    expect(pixel(shot, root.left + 6, root.top + root.height / 2)).toBe(root.fill);
    const colours = execFileSync("convert", [shot, "-format", "%k", "info:"], { encoding: "utf8" });
    expect(Number(colours)).toBeGreaterThan(64);
    expect(host.stderr.filter((l) => /\[(error|unhandledrejection)\]/.test(l))).toEqual([]);
  });
});

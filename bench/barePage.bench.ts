// The floor that Chromium on this machine sets for an edit's frame: a bare page with none of the
// editor, drawing twenty boxes with the topics' look (border, radius, the two blurred shadows of
// the shadow token, the selection ring and its 0.15 s fade) and their edges as curves in one SVG,
// timed the way frames.bench.ts times the editor: a change at the start of a frame until the next
// frame starts. The changes are what the editor's edits ask of the page: a box added with its
// edge and the ring moved onto it (an added topic), the box taken away again and the ring moved
// back (its undo), and the ring moved alone (a selection change); each with and without shadows.
// If the bare page needs more than a frame, the goal of one frame per edit is beyond the platform
// for the look the topics must have. Then the boxes are panned a few pixels a frame, as the
// editor pans, first as they are and then with four long curves reaching across the whole area,
// as the edges of a large map do: for the floor of a pan frame.
//
// REAL=1 measures the same page in the real program's web view instead (the test build under the
// display in $DISPLAY): the editor is hidden and the boxes are built in its place, so the frames
// are WebKitGTK's with the program's own settings.
// Run: npx tsx bench/barePage.bench.ts   (STYLE="css" appends a rule, to try what a style costs)
//      REAL=1 DISPLAY=:N GSETTINGS_BACKEND=memory npx tsx bench/barePage.bench.ts   (after building nodeloom-test)
import { launchChromium } from "../e2e/harness";
import { HostProcess } from "../e2e/smoke/hostProcess";

const css = `
  html, body { margin: 0; height: 100%; font: 14px sans-serif; background: #f5f5f7; overflow: hidden; }
  .area { position: absolute; left: 240px; top: 150px; right: 280px; bottom: 30px; overflow: hidden; }
  .world { position: absolute; left: 0; top: 0; transform: translate(0px, 0px); }
  .topic { position: absolute; box-sizing: border-box; min-width: 60px; padding: 8px 14px; transform: translate(-50%, -50%);
    background: #fff; color: #1d1d1f; border: 1.5px solid #007aff; border-radius: 10px; white-space: nowrap;
    transition: box-shadow 0.15s cubic-bezier(0.4, 0, 0.2, 1); }
  .shadowed { box-shadow: 0 2px 8px rgba(0,0,0,0.06), 0 8px 24px rgba(0,0,0,0.08); }
  .selected { box-shadow: 0 0 0 3px rgba(0,122,255,0.35); border-width: 2.5px; }
  .selected.shadowed { box-shadow: 0 0 0 3px rgba(0,122,255,0.35), 0 2px 8px rgba(0,0,0,0.06), 0 8px 24px rgba(0,0,0,0.08); }
  svg { position: absolute; left: 0; top: 0; overflow: visible; }
  path { fill: none; stroke: #007aff; stroke-width: 2.5; }
  ${process.env.STYLE ?? ""}`;
const body = `<div class="area"><div class="world"><svg width="1" height="1"></svg></div></div>`;
const html = `<!doctype html><html><head><style>${css}</style></head><body>${body}</body></html>`;

// Runs inside the page: builds the boxes, then times each change.
const pageScript = `async (shadows) => {
  const world = document.querySelector(".world");
  const svg = document.querySelector("svg");
  const boxes = [];
  const box = (x, y, text) => {
    const el = document.createElement("div");
    el.className = shadows ? "topic shadowed" : "topic";
    el.textContent = text;
    el.style.left = x + "px";
    el.style.top = y + "px";
    world.append(el);
    return el;
  };
  const edge = (x1, y1, x2, y2) => {
    const p = document.createElementNS("http://www.w3.org/2000/svg", "path");
    const mx = (x1 + x2) / 2;
    p.setAttribute("d", "M" + x1 + " " + y1 + " C" + mx + " " + y1 + " " + mx + " " + y2 + " " + x2 + " " + y2);
    svg.append(p);
    return p;
  };
  // A root, four branches and three leaves under each: twenty boxes in the visible area.
  const root = box(120, 300, "メインテーマ");
  boxes.push(root);
  for (let i = 0; i < 4; i++) {
    const y = 75 + i * 150;
    boxes.push(box(340, y, "Branch topic " + i));
    edge(180, 300, 290, y);
    for (let j = 0; j < 3; j++) {
      const ly = y - 45 + j * 45;
      boxes.push(box(560, ly, "Leaf topic " + i + "." + j));
      edge(390, y, 510, ly);
    }
  }
  const frameStart = () => new Promise((r) => requestAnimationFrame(r));
  const settle = async () => { for (let i = 0; i < 12; i++) await frameStart(); };
  const results = {};
  const frame = async (name, step) => {
    await frameStart();
    const start = performance.now();
    step();
    await frameStart();
    (results[name] ??= []).push(performance.now() - start);
  };
  const leaf = boxes[boxes.length - 1];
  let added = null, addedEdge = null;
  for (let i = 0; i < 30; i++) {
    leaf.classList.add("selected");
    await settle();
    await frame("add a box under a leaf", () => {
      leaf.classList.remove("selected");
      added = box(760, 525, "New Topic");
      added.classList.add("selected");
      addedEdge = edge(610, 525, 720, 525);
    });
    await frame("take it away again", () => {
      added.remove();
      addedEdge.remove();
      leaf.classList.add("selected");
    });
    await settle();
    await frame("move the selection ring", () => {
      leaf.classList.remove("selected");
      boxes[1].classList.add("selected");
    });
    boxes[1].classList.remove("selected");
  }
  // Pans: the world moves a few pixels a frame, as the editor's pan moves its layer. On a map of
  // thousands of topics the edges reach across the whole area; the second run adds four long
  // curves from the root to topics far past the area's edges, so that what moves spans the area.
  const pan = async (name) => {
    let x = 0, y = 0;
    for (let i = 0; i < 40; i++) {
      await frame(name, () => {
        x += i % 20 < 10 ? -7 : 7;
        y += i % 20 < 10 ? -11 : 11;
        world.style.transform = "translate(" + x + "px, " + y + "px)";
      });
    }
  };
  await pan("pan");
  for (const [x, y] of [[700, -1500], [700, 2100], [1400, -800], [1400, 1400]]) edge(180, 300, x, y);
  await settle();
  await pan("pan, with four curves across the area");
  const median = (l) => [...l].sort((a, b) => a - b)[l.length >> 1];
  return Object.entries(results).map(([name, l]) => [name, median(l), Math.max(...l)]);
}`;

type Result = [string, number, number][];
const rows: Record<string, string> = {};
const note = (shadows: boolean, result: Result) => {
  for (const [name, median, worst] of result) rows[`${name}${shadows ? "" : ", no shadows"}`] = `${median.toFixed(1)} / ${worst.toFixed(1)}`;
};

if (process.env.REAL === "1") {
  if (!process.env.DISPLAY) throw new Error("REAL=1 runs the real program under the display in $DISPLAY (start an Xvfb)");
  for (const shadows of [true, false]) {
    const host = new HostProcess();
    try {
      await host.ready();
      await host.hooksReady(".canvas-area");
      // The editor hidden, the boxes in its place; the style goes in as a constructed sheet, which
      // the page's content policy allows where a style element would be refused.
      await host.evaluate(`
        for (const child of document.body.children) child.style.display = "none";
        const sheet = new CSSStyleSheet();
        sheet.replaceSync(${JSON.stringify(css)});
        document.adoptedStyleSheets = [sheet];
        document.body.insertAdjacentHTML("beforeend", ${JSON.stringify(body)});`);
      note(shadows, await host.evaluate<Result>(`return await (${pageScript})(${shadows});`));
    } finally {
      await host.stop();
    }
  }
  console.log("Bare page in the real program's web view, twenty boxes with the topics' look: frame median / worst (ms)");
} else {
  const browser = await launchChromium();
  try {
    for (const shadows of [true, false]) {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      await page.setContent(html);
      note(shadows, (await page.evaluate(`(${pageScript})(${shadows})`)) as Result);
      await page.close();
    }
  } finally {
    await browser.close();
  }
  console.log("Bare page in Chromium, twenty boxes with the topics' look: frame median / worst (ms)");
}
console.table(rows);

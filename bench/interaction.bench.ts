// Frame times of pointer and typing interactions in Chromium on a synthetic 10,000-topic map (and
// others with SIZES=…): dragging one topic, dragging a branch of about 1,000 topics, drawing a
// marquee, and typing one character into the edit box. Each step runs the command the canvas or
// the edit box runs, at the start of a frame, and is timed until the next frame starts (16.7 ms
// when it fit in one frame). Prints the median and the worst frame of each.
// Run: npx tsx bench/interaction.bench.ts
import { launchChromium, serveBundle } from "../e2e/harness";
import { buildBenchBundle, openBenchPage } from "./benchPage";

const SIZES = (process.env.SIZES ?? "10000").split(",").map(Number);
const server = await serveBundle(buildBenchBundle());
const browser = await launchChromium();
try {
  for (const size of SIZES) {
    const page = await openBenchPage(browser, server.url, size);
    const result = await page.evaluate(`(async () => {
      const t = window.nodeloomTest;
      t.loadMap(window.benchMap, { asIs: true });
      const frameStart = () => new Promise((r) => requestAnimationFrame(r));
      await frameStart(); await frameStart(); await frameStart();
      const frame = async (step) => {
        await frameStart();
        const start = performance.now();
        step();
        await frameStart();
        return performance.now() - start;
      };
      const summary = (xs) => {
        const sorted = [...xs].sort((a, b) => a - b);
        return { median: sorted[Math.floor(sorted.length / 2)], worst: sorted[sorted.length - 1] };
      };
      const doc = t.state().live.document;
      const area = document.querySelector(".canvas-area").getBoundingClientRect();
      const at = (id) => {
        const { offset, zoom } = t.state().view;
        const p = t.state().live.document.nodes[id].position;
        return { x: (p.dx + offset.x) * zoom + area.left, y: (p.dy + offset.y) * zoom + area.top, button: 0, shift: false };
      };
      const size = (id) => { let n = 0; const stack = [id]; while (stack.length) { const x = stack.pop(); n++; stack.push(...doc.nodes[x].childIds); } return n; };
      // A leaf near the root, and the branch whose size is nearest 1,000.
      const ids = Object.keys(doc.nodes);
      const leaf = ids.find((id) => doc.nodes[id].childIds.length === 0 && doc.nodes[id].parentId !== null);
      let branch = ids[1], best = Infinity;
      for (const id of ids.slice(0, 400)) { const n = size(id); if (Math.abs(n - 1000) < best) { best = Math.abs(n - 1000); branch = id; } }
      const drag = async (id) => {
        t.patch((s) => ({ view: { offset: { x: area.width / 2 - s.live.document.nodes[id].position.dx, y: area.height / 2 - s.live.document.nodes[id].position.dy }, zoom: 1 } }));
        await frameStart(); await frameStart();
        const from = at(id);
        t.run("pressTopic", id, from);
        const times = [];
        for (let i = 1; i <= 60; i++) times.push(await frame(() => t.run("movePointer", { ...from, x: from.x + 3 * i, y: from.y + 2 * i })));
        const release = await frame(() => t.run("endGesture"));
        return { ...summary(times), release };
      };
      const one = await drag(leaf);
      const many = await drag(branch);

      const m0 = at(leaf);
      t.run("pressCanvas", { ...m0, x: area.left + 5, y: area.top + 5 });
      const marquee = [];
      for (let i = 1; i <= 60; i++) marquee.push(await frame(() => t.run("movePointer", { x: area.left + 5 + 15 * i, y: area.top + 5 + 10 * i, button: 0, shift: false })));
      t.run("endGesture");

      t.run("select", [leaf]);
      t.run("beginEditing", leaf);
      await frameStart(); await frameStart();
      const typing = [];
      let typed = "";
      for (let i = 0; i < 40; i++) { typed += "あいうえおkakikukeko"[i % 15]; const text = typed; typing.push(await frame(() => t.run("typeInEditBox", text))); }
      t.run("cancelEditing");
      return { branchSize: size(branch), one, many, marquee: summary(marquee), typing: summary(typing) };
    })()`);
    const r = result as any;
    const f = (x: { median: number; worst: number }) => `${x.median.toFixed(1)} / ${x.worst.toFixed(1)}`;
    console.log(`${size.toLocaleString("en")} topics — frame median / worst (ms):`);
    console.table({
      "drag one topic": f(r.one),
      [`drag a branch of ${r.branchSize}`]: f(r.many),
      "marquee": f(r.marquee),
      "type a character in the edit box": f(r.typing),
      "release of the branch drag (commit)": r.many.release.toFixed(1),
    });
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}

// The synchronous cost of one edit in the editor without drawing, in Node: the command, its layout
// and commit, and the derived data the canvas asks for afterwards (visible topics, cull index, the
// drawn window). Complements frames.bench.ts, whose figures include React and the browser's
// drawing; here a change to the editor's logic shows without the noise of a browser.
// Run: npx tsx bench/edits.bench.ts   (SIZES=10000,50000; node --cpu-prof --import tsx … to profile)
import { layoutDocument } from "../core/layout";
import { createEditor } from "../workspace/editor";
import { standInPlatform } from "../workspace/platform";
import { loadTabState, showPlaceholderEditor } from "../workspace/tabs";
import { counterIds } from "../workspace/testDriver";
import { benchTopics, syntheticMap } from "./synthetic";

const SIZES = (process.env.SIZES ?? "10000,50000").split(",").map(Number);

for (const size of SIZES) {
  const doc = layoutDocument(syntheticMap(size), 0);
  const platform = standInPlatform({ area: { left: 0, top: 0, width: 1280, height: 700 } });
  const editor = createEditor(platform, { newId: counterIds() });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  loadTabState(editor, { file: doc, filePath: null, isSaved: true, undoStack: [], redoStack: [] });
  editor.run("setCanvasSize", 1280, 700);
  platform.flushFrames();
  const { store } = editor;
  store.drawn();

  const d0 = store.getState().live.document;
  const { branch, branchSize, leaf, renamed } = benchTopics(d0);

  const samples = new Map<string, number[]>();
  const time = (name: string, step: () => void) => {
    const before = store.getState().live.document;
    const start = performance.now();
    step();
    if (store.getState().live.document === before) throw new Error(`${name} changed nothing`);
    store.drawn();
    const list = samples.get(name) ?? [];
    list.push(performance.now() - start);
    samples.set(name, list);
    idle();
  };
  // What the editor does once it has been quiet a moment after a step (the undo step worked out),
  // untimed, as the user's next action comes later.
  const idle = () => {
    platform.flushFrames();
    platform.advance(1000);
  };
  for (let i = 0; i < 15; i++) {
    time("rename", () => editor.run("updateNode", renamed, { text: `Renamed ${i}${i % 2 ? " topic" : ""}` }));
    for (const [name, id, command] of [
      ["add under a leaf", leaf, "addChild"],
      ["add under the branch", branch, "addChild"],
      ["delete a leaf", leaf, "deleteNode"],
    ] as const) {
      editor.run("select", [id]);
      time(name, () => editor.run(command));
      time(`${name}: undo`, () => editor.run("undo"));
      time(`${name}: redo`, () => editor.run("redo"));
      // Untimed, but drawn as the window draws every document it shows.
      editor.run("undo");
      store.drawn();
    }
  }
  const rows: Record<string, string> = {};
  for (const [name, list] of samples) {
    const sorted = list.slice(3).sort((a, b) => a - b);
    rows[name] = `${sorted[Math.floor(sorted.length / 2)].toFixed(2)} ms (fastest ${sorted[0].toFixed(2)})`;
  }
  console.log(`${size.toLocaleString("en")} topics, branch of ${branchSize}: edit, layout, commit and derived data, median`);
  console.table(rows);
}

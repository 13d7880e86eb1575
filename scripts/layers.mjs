// Fails when an import points up the layers, across the views, or brings React or the page into
// a layer below the views. The layers, lowest first; a folder may import its own files and any
// folder of a lower rank, never one of its own rank or above:
//   core, strings  ←  geometry  ←  workspace  ←  canvas  ←  ui
// Usage: node scripts/layers.mjs [root]   (prints each offending import; exit 1 when any)
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";

const root = resolve(process.argv[2] ?? join(import.meta.dirname, ".."));
const rank = { core: 0, strings: 0, geometry: 1, workspace: 2, canvas: 3, ui: 4 };
const viewRank = rank.canvas;
const pagePackages = /^(react|react-dom|scheduler)(\/|$)/;
const pageFiles = /\.(css|svg|png|html)(\?|$)/;
const specifier = /(?:^|[\s;])(?:import|export)\b[^;"'`]*?\bfrom\s*["']([^"']+)["']|(?:^|[\s;])import\s*(?:\(\s*)?["']([^"']+)["']/g;

function* sources(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.tsx?$/.test(entry.name)) yield path;
  }
}

const faults = [];
for (const folder of Object.keys(rank)) {
  for (const file of sources(join(root, folder))) {
    const text = readFileSync(file, "utf8").replace(/\/\*[\s\S]*?\*\/|\/\/[^\n]*/g, "");
    for (const match of text.matchAll(specifier)) {
      const spec = match[1] ?? match[2];
      const where = `${relative(root, file)}: "${spec}"`;
      if (!spec.startsWith(".")) {
        if (rank[folder] < viewRank && pagePackages.test(spec)) faults.push(`${where} brings React below the views`);
        continue;
      }
      if (rank[folder] < viewRank && pageFiles.test(spec)) faults.push(`${where} brings a page file below the views`);
      const target = relative(root, resolve(dirname(file), spec)).split(sep)[0];
      if (target === folder || !(target in rank)) continue;
      if (rank[target] >= rank[folder]) faults.push(`${where} points ${rank[target] > rank[folder] ? "up" : "across"} into ${target}/`);
    }
  }
}
for (const fault of faults) console.error(fault);
if (faults.length > 0) process.exit(1);

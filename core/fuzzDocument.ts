// Seeded random files for the fuzz run of the native format: maps built the way the editor builds
// them (bushy trees, long chains, floating branches, pictures, unknown members), then damaged the
// way files get damaged: fields missing or of the wrong type, second parents and cycles, topics
// that are no records, numbers far outside any sane range or beyond the double range, values
// nested thousands of levels deep, and now and then a text that is no JSON at all. The same seed
// always gives the same text, so a failure is replayed from its seed alone.
//
// `checkFuzzText` runs one text through what opening and saving do and throws a `FuzzFailure`
// that names the broken promise; the unit test and `bench/fuzz.ts` share both.
import { layoutDocument } from "./layout";
import { NEW_TOPIC_ATTRIBUTES, type MapDocument } from "./model";
import { InvalidFileError, readNativeDocument, writeNativeDocument } from "./nativeFormat";
import { normalizeLoadedDocument } from "./normalize";
import { setOwn } from "./subtree";

/** One generated file and the damage done to it, for the report of a failure. */
export interface FuzzCase {
  seed: number;
  text: string;
  damage: string[];
}

/** What happened to a text that kept every promise. */
export type FuzzOutcome =
  | { kind: "loaded"; topics: number; writtenChars: number }
  | { kind: "syntax error" }
  | { kind: "refused"; reason: string };

/** A broken promise: an exception escaped, a topic was lost, a title changed, ... */
export class FuzzFailure extends Error {
  constructor(message: string) {
    super(message);
    this.name = "FuzzFailure";
  }
}

/** A written file may grow by pretty-printing and repairs, but never quadratically with nesting. */
const MAX_GROWTH = 256;
const GROWTH_ALLOWANCE = 65_536;

/**
 * Reads `text` as a native file and, when it is a map, loads it, lays it out in each of the five
 * layouts, writes and reads it again. Throws a `FuzzFailure` when an exception other than the
 * reader's own failures escapes, a topic is lost, a title changes, a position is not finite, the
 * written text grows out of bounds, or loading a written text and writing it again changes it.
 */
export function checkFuzzText(text: string): FuzzOutcome {
  let read: MapDocument;
  try {
    read = readNativeDocument(text);
  } catch (error) {
    if (error instanceof SyntaxError) return { kind: "syntax error" };
    if (error instanceof InvalidFileError) return { kind: "refused", reason: error.reason };
    throw new FuzzFailure(`reading threw ${describe(error)}`);
  }
  const topics = topicsOf(read);
  const loaded = attempt("loading", () => normalizeLoadedDocument(read));
  expectTopics(loaded, topics, "loading");
  let writtenChars = 0;
  const passes: [string, () => MapDocument][] = [["its own layout", () => loaded]];
  for (const id of [0, 1, 2, 3, 4]) passes.push([`layout ${id}`, () => layoutDocument(loaded, id)]);
  for (const [name, run] of passes) {
    const laid = attempt(name, run);
    expectFinitePositions(laid, name);
    const written = attempt(`writing after ${name}`, () => writeNativeDocument(laid));
    if (written.length > MAX_GROWTH * text.length + GROWTH_ALLOWANCE) {
      throw new FuzzFailure(`${name}: ${text.length} characters were written as ${written.length}`);
    }
    writtenChars = Math.max(writtenChars, written.length);
    const back = attempt(`reading back after ${name}`, () => readNativeDocument(written));
    expectTopics(back, topics, `reading back after ${name}`);
    const again = attempt(`writing a second time after ${name}`, () => writeNativeDocument(normalizeLoadedDocument(back)));
    if (again !== written) {
      throw new FuzzFailure(`${name}: a second load and save changed the text ${firstDifference(written, again)}`);
    }
  }
  return { kind: "loaded", topics: topics.size, writtenChars };
}

function attempt<T>(step: string, run: () => T): T {
  try {
    return run();
  } catch (error) {
    throw new FuzzFailure(`${step} threw ${describe(error)}`);
  }
}

function describe(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}

// The topics a read document holds (the entries of `nodes` that are records) with their titles;
// a title that is not text has none to keep.
function topicsOf(doc: MapDocument): Map<string, string | undefined> {
  const topics = new Map<string, string | undefined>();
  for (const [id, node] of Object.entries(doc.nodes as Record<string, unknown>)) {
    if (typeof node !== "object" || node === null || Array.isArray(node)) continue;
    const text = (node as { text?: unknown }).text;
    topics.set(id, typeof text === "string" ? text : undefined);
  }
  return topics;
}

function expectTopics(doc: MapDocument, topics: Map<string, string | undefined>, step: string): void {
  const ids = Object.keys(doc.nodes);
  if (ids.length !== topics.size) throw new FuzzFailure(`${step}: ${topics.size} topics became ${ids.length}`);
  for (const id of ids) {
    if (!topics.has(id)) throw new FuzzFailure(`${step}: topic ${JSON.stringify(id)} appeared`);
    const title = topics.get(id);
    const text = doc.nodes[id].text;
    if (typeof text !== "string" || (title !== undefined && text !== title)) {
      const change = `from ${JSON.stringify(title)} to ${JSON.stringify(text)}`;
      throw new FuzzFailure(`${step}: the title of ${JSON.stringify(id)} changed ${change}`);
    }
  }
}

function expectFinitePositions(doc: MapDocument, step: string): void {
  for (const [id, node] of Object.entries(doc.nodes)) {
    if (!Number.isFinite(node.position.dx) || !Number.isFinite(node.position.dy)) {
      throw new FuzzFailure(`${step}: ${JSON.stringify(id)} is at (${node.position.dx}, ${node.position.dy})`);
    }
  }
}

function firstDifference(a: string, b: string): string {
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  const around = (text: string) => JSON.stringify(text.slice(Math.max(0, i - 60), i + 40));
  return `at character ${i}: ${around(a)} became ${around(b)}`;
}

// ---- Generation --------------------------------------------------------------------------------

/** A deterministic pseudo-random source (mulberry32). */
class Random {
  private state: number;
  constructor(seed: number) {
    this.state = seed >>> 0;
  }
  next(): number {
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }
  int(below: number): number {
    return Math.floor(this.next() * below);
  }
  chance(p: number): boolean {
    return this.next() < p;
  }
  pick<T>(list: readonly T[]): T {
    return list[this.int(list.length)];
  }
}

// Values that stand for text the JSON writer cannot produce; they are replaced in the written text.
const PLUS_INFINITY = "§+1e999§";
const MINUS_INFINITY = "§-1e999§";
const DEEP = "§deep:";

const TITLES = [
  "New Topic",
  "メインテーマ",
  "予算の見直し",
  "Design review",
  "",
  "two\nlines",
  "京都🍵\n二行目",
  "🍵✈️👨‍👩‍👧",
  'tab\t"quoted" \\',
  "\u0000\u001f\u2028",
  "\ud800 lone",
  "__proto__",
  " ".repeat(40),
];
const ODD_IDS = ["constructor", "__proto__", "toString", "hasOwnProperty", "0", "42", "", "ルート", "a.b", "n_1_1"];
const EXTREMES = [
  0, -0, 1e308, -1e308, 1.7976931348623157e308, 1e21, -1e16, 2e9, 1e-7, 5e-324, 123456789012345680000,
  PLUS_INFINITY, MINUS_INFINITY,
];
const FIELDS = [
  "id", "text", "color", "position", "parentId", "childIds", "isCollapsed",
  "fontSize", "borderWidth", "imageWidth", "imageHeight", "imageData", "icon", "note",
];
const DOCUMENT_FIELDS = [
  "rootId", "layout", "edgeStyle", "lineWidth", "nodeSpacingH", "nodeSpacingV", "relationships", "fileName", "version",
];

/** The file of seed `seed`: a generated map, damaged, as native text (or not quite). */
export function fuzzCase(seed: number): FuzzCase {
  const random = new Random(seed);
  const damage: string[] = [];
  const value = generateMap(random);
  const rounds = random.chance(0.15) ? 0 : 1 + random.int(6);
  for (let i = 0; i < rounds; i++) damage.push(damageMap(random, value));
  let text = JSON.stringify(value, null, random.chance(0.5) ? 2 : undefined);
  text = text
    .replaceAll(`"${PLUS_INFINITY}"`, "1e999")
    .replaceAll(`"${MINUS_INFINITY}"`, "-1e999")
    .replace(/"§deep:(\d+)§"/g, (_, levels: string) => "[".repeat(Number(levels)) + "]".repeat(Number(levels)));
  if (random.chance(0.04)) {
    const at = random.int(text.length + 1);
    const cut = random.int(3);
    const truncate = random.chance(0.2);
    const inserted = truncate ? "" : random.pick(["", "{", "]", ",", '"', "1e999", "-"]);
    text = truncate ? text.slice(0, at) : text.slice(0, at) + inserted + text.slice(at + cut);
    damage.push(`text edited at ${at}`);
  }
  return { seed, text, damage };
}

function number(random: Random, ordinary: () => number): unknown {
  return random.chance(0.06) ? random.pick(EXTREMES) : ordinary();
}

function jsonValue(random: Random, depth = 0): unknown {
  const kind = random.int(depth > 3 ? 4 : 6);
  if (kind === 0) return null;
  if (kind === 1) return random.chance(0.5);
  if (kind === 2) return random.chance(0.3) ? random.pick(EXTREMES) : Math.round((random.next() - 0.5) * 1e6) / 100;
  if (kind === 3) return random.pick([...TITLES, ...ODD_IDS]);
  const length = random.int(4);
  if (kind === 4) return Array.from({ length }, () => jsonValue(random, depth + 1));
  const record: Record<string, unknown> = {};
  for (let i = 0; i < length; i++) {
    setOwn(record, random.pick(["x", "nested", "0", "meta", "dx", "__proto__"]), jsonValue(random, depth + 1));
  }
  return record;
}

// Nesting written into the text by replacement, since the generator's own writer would overflow.
function deepValue(random: Random): string {
  const levels = random.pick([60, 120, 125, 126, 127, 200, 1_000, 4_200, 6_000]);
  return `${DEEP}${levels}§`;
}

function generateMap(random: Random): Record<string, unknown> {
  const shape = random.pick(["small", "small", "bushy", "bushy", "star", "chain"]);
  // Mostly small maps; one chain in about thirty runs past a thousand topics.
  const long = () => (random.chance(0.03) ? 1_000 + random.int(500) : 20 + random.int(100));
  const count = shape === "small" ? 1 + random.int(12) : shape === "chain" ? long() : 5 + random.int(45);
  const ids: string[] = [];
  const taken = new Set<string>();
  for (let i = 0; i < count; i++) {
    const fresh = () => `n_${1718000000000 + i}_${random.int(1000)}`;
    let id = i === 0 && random.chance(0.9) ? "root" : random.chance(0.04) ? random.pick(ODD_IDS) : fresh();
    while (taken.has(id)) id = fresh();
    taken.add(id);
    ids.push(id);
  }
  const nodes: Record<string, Record<string, unknown>> = {};
  for (let i = 0; i < count; i++) {
    const id = ids[i];
    const floating = i > 0 && random.chance(0.03);
    const parent =
      i === 0 || floating ? null : shape === "chain" ? ids[i - 1] : shape === "star" ? ids[0] : ids[random.int(i)];
    const topic: Record<string, unknown> = {
      id,
      text: random.chance(0.7) ? `${random.pick(TITLES)} ${i}` : random.pick(TITLES),
      color: random.pick([4278221567, 4286340287, 4278190080, 4294967295, 0]),
      position: {
        dx: number(random, () => (random.next() - 0.5) * 4000),
        dy: number(random, () => (random.next() - 0.5) * 4000),
      },
      parentId: parent,
      childIds: [],
    };
    setOwn(nodes, id, topic);
    if (parent !== null) (nodes[parent].childIds as string[]).push(id);
    if (random.chance(0.7)) Object.assign(topic, NEW_TOPIC_ATTRIBUTES, { shape: "rounded-rectangle" });
    if (random.chance(0.1)) topic.fontSize = number(random, () => 10 + random.int(19));
    if (random.chance(0.05)) topic.isCollapsed = true;
    if (random.chance(0.05)) {
      topic.imageData = "data:image/png;base64,iVBORw0KGgo=";
      topic.imageWidth = number(random, () => 1 + random.int(600));
      if (random.chance(0.8)) topic.imageHeight = number(random, () => 1 + random.int(600));
    }
    if (random.chance(0.05)) topic.note = random.pick(TITLES);
    if (random.chance(0.05)) topic[random.pick(["future", "meta", "x"])] = jsonValue(random);
  }
  const relationships = Array.from({ length: random.int(4) }, (_, k) => ({
    id: `r_${k}`,
    fromId: random.pick(ids),
    toId: random.pick(ids),
    color: 4286340287,
    label: null,
  }));
  const map: Record<string, unknown> = {
    version: 1,
    fileName: random.pick(TITLES),
    rootId: ids[0],
    layout: random.chance(0.9) ? random.int(5) : random.pick([7, -1, "2", null, 1e308]),
    edgeStyle: random.int(3),
    lineWidth: number(random, () => 1 + random.int(6)),
    nodeSpacingH: number(random, () => 100 + random.int(301)),
    nodeSpacingV: number(random, () => 30 + random.int(121)),
    nodes,
    relationships,
  };
  if (random.chance(0.1)) map.futureDocumentMember = jsonValue(random);
  // One file in twenty-five nests an unknown member deep, in a topic or in the document itself.
  if (random.chance(0.04)) {
    const holder = random.chance(0.7) ? nodes[random.pick(ids)] : map;
    holder.deep = deepValue(random);
  }
  return map;
}

/** Damages the map in place in one of the ways files are found damaged; answers what it did. */
function damageMap(random: Random, map: Record<string, unknown>): string {
  const nodes = map.nodes as Record<string, Record<string, unknown>>;
  const ids = Object.keys(nodes);
  const id = random.pick(ids);
  const other = random.chance(0.9) ? random.pick(ids) : "missing";
  const node = nodes[id];
  const isRecord = typeof node === "object" && node !== null && !Array.isArray(node);
  const field = random.pick(FIELDS);
  switch (random.int(10)) {
    case 0:
      if (isRecord) delete node[field];
      return `${id}: ${field} deleted`;
    case 1:
      if (isRecord) node[field] = jsonValue(random);
      return `${id}: ${field} set to something else`;
    case 2:
      if (isRecord) node[random.pick(["fontSize", "borderWidth", "imageWidth", "imageHeight"])] = random.pick(EXTREMES);
      if (isRecord) node.position = { dx: random.pick(EXTREMES), dy: random.pick(EXTREMES) };
      return `${id}: extreme sizes and position`;
    case 3:
      if (isRecord) node.childIds = [...(Array.isArray(node.childIds) ? node.childIds : []), other];
      return `${id}: lists ${other} as a child`;
    case 4:
      if (isRecord) node.parentId = other;
      return `${id}: parent set to ${other}`;
    case 5:
      setOwn(nodes, id, jsonValue(random, 3) as Record<string, unknown>);
      return `${id}: replaced`;
    case 6:
      delete nodes[id];
      return `${id}: removed`;
    case 7:
      map[random.pick(DOCUMENT_FIELDS)] = random.chance(0.5) ? random.pick(EXTREMES) : jsonValue(random);
      return "a document field changed";
    case 8:
      map[random.pick(["nodeSpacingH", "nodeSpacingV", "lineWidth"])] = random.pick(EXTREMES);
      return "an extreme spacing";
    default:
      if (isRecord) node.future = jsonValue(random);
      return `${id}: an unknown member`;
  }
}

// The emoji an imported marker becomes, where an obvious one exists. FreeMind and Freeplane name
// their built-in icons; XMind names its markers. Anything not listed is left out rather than
// guessed.

const DIGITS = ["0️⃣", "1️⃣", "2️⃣", "3️⃣", "4️⃣", "5️⃣", "6️⃣", "7️⃣", "8️⃣", "9️⃣"];

const FREEMIND_ICONS: Readonly<Record<string, string>> = {
  idea: "💡",
  help: "❓",
  yes: "❗",
  messagebox_warning: "⚠️",
  "stop-sign": "🛑",
  stop: "🛑",
  button_ok: "✅",
  button_cancel: "❌",
  info: "ℹ️",
  clock: "⏰",
  hourglass: "⌛",
  calendar: "📅",
  bookmark: "🔖",
  attach: "📎",
  bell: "🔔",
  edit: "✏️",
  pencil: "✏️",
  launch: "🚀",
  list: "📋",
  folder: "📁",
  music: "🎵",
  video: "🎬",
  password: "🔑",
  Mail: "📧",
  kmail: "📧",
  xmag: "🔍",
  home: "🏠",
  gohome: "🏠",
  penguin: "🐧",
  bee: "🐝",
  freemind_butterfly: "🦋",
  family: "👪",
  male1: "👨",
  female1: "👩",
  wizard: "🧙",
  back: "⬅️",
  forward: "➡️",
  up: "⬆️",
  down: "⬇️",
  star: "⭐",
  "flag-red": "🚩",
  flag: "🚩",
  ksmiletris: "🙂",
  "smiley-neutral": "😐",
  "smiley-oh": "😮",
  "smiley-angry": "😠",
  smily_bad: "🙁",
  "emoji-1F600": "😀",
};

const XMIND_MARKERS: Readonly<Record<string, string>> = {
  "task-done": "✅",
  "task-start": "▶️",
  "symbol-question": "❓",
  "symbol-exclam": "❗",
  "symbol-wrong": "❌",
  "symbol-right": "✅",
  "symbol-info": "ℹ️",
  "smiley-smile": "🙂",
  "smiley-laugh": "😄",
  "smiley-angry": "😠",
  "smiley-cry": "😢",
  "smiley-surprise": "😮",
  "smiley-boring": "😐",
};

/** The emoji of a FreeMind or Freeplane built-in icon name, or "". */
export function freeMindIcon(name: string): string {
  const digit = /^full-(\d)$/.exec(name);
  if (digit) return DIGITS[Number(digit[1])];
  if (/^flag(-|$)/.test(name)) return "🚩";
  return Object.hasOwn(FREEMIND_ICONS, name) ? FREEMIND_ICONS[name] : "";
}

/** The emoji of an XMind marker id, or "". */
export function xmindMarker(id: string): string {
  const priority = /^priority-(\d)$/.exec(id);
  if (priority) return DIGITS[Number(priority[1])];
  if (/^flag-/.test(id)) return "🚩";
  if (/^star-/.test(id)) return "⭐";
  return Object.hasOwn(XMIND_MARKERS, id) ? XMIND_MARKERS[id] : "";
}

/** An ARGB colour from "#rgb" or "#rrggbb" (opaque), or undefined for anything else. */
export function parseHexColor(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  const match = /^\s*#([0-9a-f]{3}|[0-9a-f]{6})\s*$/i.exec(text);
  if (!match) return undefined;
  const hex = match[1].length === 3 ? [...match[1]].map((c) => c + c).join("") : match[1];
  return (0xff000000 + parseInt(hex, 16)) >>> 0;
}

// The icon picker's emoji categories. Each list is a run of code-point sequences as written in
// the product's tables ("2764-FE0F" is U+2764 then U+FE0F), repeats included; `emojiCategories`
// turns them into texts and drops every repeat, keeping the first.
export interface EmojiCategory {
  readonly id: string;
  readonly labelJa: string;
  readonly labelEn: string;
  readonly emojis: readonly string[];
}

/** The sequence lists, kept exactly as given (repeats and all). */
export const emojiSequences = {
  general: [
    "1F4A1 2B50 2764-FE0F 2705 274C 26A0-FE0F 1F525 1F4AA 1F3AF 1F4CC 1F4DD 1F4DA 1F4BB 1F527 26A1 1F680",
    "1F3A8 1F3B5 1F31F 1F48E 1F3C6 1F381 1F4CA 1F4B0 1F512 1F511 1F308 2600-FE0F 1F319 23F0 1F4C5 2728",
    "1F4BC 1F4CB 1F4C8 1F4C9 1F4C6 1F5D3-FE0F 1F4E2 1F4E3 1F4E7 1F4E8 1F4E9 1F4E4 1F4E5 1F4E6 1F4E1",
    "1F50D 1F50E 1F4CE 1F4CD 1F4D1 1F5C2-FE0F 1F4C1 1F4C2 1F5C3-FE0F 1F916 1F47E 1F680 1F6F0-FE0F 1F9EA",
    "1F52C 1F4F1 2328-FE0F 1F5A5-FE0F 1F5A8-FE0F 1F4BD 1F4BE 1F50B 1F4A5 1F9F0 1F6E0-FE0F 1F529 1F4A3",
    "1F9F1 1F9EE 1F4E1 1F4F6 1F5A7-FE0F 1F5A4 1F7E2 1F7E1 1F7E0 1F534 1F535 26AB 26AA 1F7E3 1F7E4 1F7E5",
    "1F7E6 1F7E7 1F7E8 1F7E9 1F7EA 1F7EB 2714-FE0F 274E 1F195 1F197 1F199 1F51D 1F51C 1F4AF 1F9E0 1F4AC",
    "1F5EF-FE0F 1F4AD 1F4A8 1F4AB 1F300 1F30C 1F30D 1F30E 1F30F 1F9ED 1F4D8 1F4D9 1F4D7 1F4D5 1F4D6",
    "1F4D4 1F4D3 1F4D2 1F5D2-FE0F 1F4DC 1F4C3 1F4C4 23F3 231B 23F1-FE0F 23F2-FE0F 1F570-FE0F 1F553 1F554",
    "1F555 1F556 1F557 1F558 1F559 1F55A 1F55B 1F55C 1F55D 1F55E 1F55F 1F560 1F561 1F562 1F563 1F564",
    "1F565 1F4B3 1F4B5 1F4B4 1F4B6 1F4B8 1F4B9 1F4B1 1F4B2 1F9FE 1FA99 1F3E6 1F4B7 1F48D 1F48E 1F4BF",
    "1F4C7 1F393 1F3EB 1F3EB 1F52E 1F4D0 1F58A-FE0F 270F-FE0F 1F58B-FE0F 1F58C-FE0F 1F58D-FE0F 1F4DA",
    "1F4DB 1F4C0 1F3A4 1F3A7 1F3BC 1F31E 1F31D 1F320 2601-FE0F 26C5 1F324-FE0F 1F325-FE0F 1F326-FE0F",
    "1F327-FE0F 1F328-FE0F 1F329-FE0F 1F32A-FE0F 1F98B 1F984 1F41D 1F33C 1F337 1F338 1F339 1F33A 1F33B",
    "1F33F 1F340 1F341 1F3C1 1F3AF 1F3C5 1F396-FE0F 1F3C6 1F947 1F948 1F949 1F44D 1F44E 1F64C 1F44F",
    "1F389 1F38A 1F38B 1F3AE 1F4A2 1F4E2 1F4EF 1F3F7-FE0F 1F6A9 1F6A8 1F194 1F193 1F9F2 1F9F3 1F9F4",
    "1F9F9 1F9FA 1F9FB 1F9FC 1F9FD 1F6CB-FE0F 1FA91 1FA9A 1FAA4 1FAA5 1FA9B 1F6AA 1FA9F 1FAE7 1FAE8",
    "1FAE9 1FAE4 1FA75 1FA76 1FA77 1FA78",
  ].join(" ").split(" "),
  cuteAnimals: [
    "1F436 1F431 1F42D 1F439 1F430 1F98A 1F43B 1F43C 1F428 1F42F 1F981 1F99D 1F437 1F42E 1F411 1F410",
    "1F40E 1F984 1F98B 1F43A 1F43F-FE0F 1F43E 1F412 1F435 1F648 1F649 1F64A 1F992 1F418 1F98F 1F99B",
    "1F42A 1F42B 1F999 1F992 1F418 1F9A3 1F998 1F9A7 1F9A6 1F424 1F425 1F426 1F427 1F423 1F414 1F989",
    "1F985 1F986 1F9A2 1F9A9 1F99A 1F99C 1F433 1F40B 1F42C 1F99D 1F996 1F995 1F98E 1F578-FE0F 1F41D",
    "1F41B 1F98B 1F41E 1F41C 1F40C 1FABC 1FAB1 1F43D 1F432 1F409 1F40A 1F422 1F98E 1F40D 1F432 1F433",
    "1F99C 1F9AD",
  ].join(" ").split(" "),
  cuteLifestyle: [
    "1F338 1F339 1F33A 1F33B 1F33C 1F337 1F490 1F49D 1F496 1F497 1F498 1F49C 1F49B 1F49A 1FA75 1F493",
    "1F495 1F49E 1F48C 1F48B 1F9F8 1F9F6 1F380 1F381 1F382 1F370 1F36D 1F36C 1F36A 1F967 1F36B 1F9C1",
    "1F9C7 1F36F 1F9C0 1F355 1F354 1F35F 1F37F 1F9CB",
  ].join(" ").split(" "),
  workStudy: [
    "1F4BC 1F4CB 1F4C8 1F4C9 1F4C6 1F5D3-FE0F 1F4DD 1F4DA 1F4D8 1F4D9 1F4D7 1F4D5 1F393 1F3EB 1F4D0",
    "1F58A-FE0F 270F-FE0F 1F58B-FE0F 1F4CA 1F4B0 1F4B3 1F3E6 1F4E7 1F4E8",
  ].join(" ").split(" "),
  techTools: [
    "1F4BB 1F4F1 2328-FE0F 1F5A5-FE0F 1F916 1F9EA 1F52C 1F527 1F529 1F6E0-FE0F 1F50B 1F4BD 1F4BE 1F680",
    "1F6F0-FE0F 1F9F0 1F4F6 1F5A8-FE0F 1F4A5 1F4A3 26A1 1F525 1F6AA 1FA9B",
  ].join(" ").split(" "),
  statusMarks: [
    "2705 274C 26A0-FE0F 2714-FE0F 274E 1F195 1F197 1F199 1F7E2 1F7E1 1F7E0 1F534 1F535 26AB 26AA 1F7E3",
    "1F7E4 1F7E5 1F7E6 1F7E7 1F7E8 1F7E9 1F7EA 1F7EB",
  ].join(" ").split(" "),
  natureMood: [
    "2600-FE0F 1F31E 1F31D 1F319 1F320 2601-FE0F 26C5 1F324-FE0F 1F325-FE0F 1F326-FE0F 1F327-FE0F",
    "1F328-FE0F 1F329-FE0F 1F32A-FE0F 1F33F 1F340 1F341 1F308 2728 1F31F 1F300 1F30C 1F30D 1F30F",
  ].join(" ").split(" "),
  goalAction: [
    "1F3AF 1F3C1 1F3C5 1F3C6 1F947 1F948 1F949 1F389 1F38A 1F4CC 1F4CE 1F4CD 1F4A1 1F4AA 1F44D 1F44E",
    "1F64C 1F44F 1F4AC 1F5EF-FE0F 1F4AD 1F4A8 1F4AB 1F4AF",
  ].join(" ").split(" "),
  timeSchedule: [
    "23F0 23F3 231B 23F1-FE0F 23F2-FE0F 1F570-FE0F 1F4C5 1F4C6 1F5D3-FE0F 1F553 1F554 1F555 1F556 1F557",
    "1F558 1F559 1F55A 1F55B 1F55C 1F55D 1F55E 1F55F 1F560 1F561",
  ].join(" ").split(" "),
} as const satisfies Record<string, readonly string[]>;

/** The text of one sequence: its code points in order. */
export function sequenceText(sequence: string): string {
  return String.fromCodePoint(...sequence.split("-").map((hex) => parseInt(hex, 16)));
}

/** The texts of a list of sequences, each repeat after the first dropped, order kept. */
export function buildEmojis(sequences: readonly string[]): string[] {
  return [...new Set(sequences.map(sequenceText))];
}

const s = emojiSequences;

/** The nine categories in display order. */
export const emojiCategories: readonly EmojiCategory[] = [
  { id: "all", labelJa: "すべて", labelEn: "All", emojis: buildEmojis([...s.general, ...s.cuteAnimals, ...s.cuteLifestyle]) },
  { id: "cuteAnimals", labelJa: "かわいい動物", labelEn: "Cute Animals", emojis: buildEmojis(s.cuteAnimals) },
  { id: "cuteLifestyle", labelJa: "かわいい系", labelEn: "Cute & Sweet", emojis: buildEmojis(s.cuteLifestyle) },
  { id: "workStudy", labelJa: "仕事・勉強", labelEn: "Work & Study", emojis: buildEmojis(s.workStudy) },
  { id: "techTools", labelJa: "テック・ツール", labelEn: "Tech & Tools", emojis: buildEmojis(s.techTools) },
  { id: "statusMarks", labelJa: "記号・ステータス", labelEn: "Status & Marks", emojis: buildEmojis(s.statusMarks) },
  { id: "natureMood", labelJa: "自然・気分", labelEn: "Nature & Mood", emojis: buildEmojis(s.natureMood) },
  { id: "goalAction", labelJa: "目標・アクション", labelEn: "Goals & Action", emojis: buildEmojis(s.goalAction) },
  { id: "timeSchedule", labelJa: "時間・予定", labelEn: "Time & Plan", emojis: buildEmojis(s.timeSchedule) },
];

/** The category with this id, or "all" when none has it. */
export function emojiCategory(id: string): EmojiCategory {
  return emojiCategories.find((c) => c.id === id) ?? emojiCategories[0];
}

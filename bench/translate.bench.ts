// How much one interface text costs. A render of the editor looks up some hundred texts, so a
// lookup should stay well below a microsecond. Run: npx tsx bench/translate.bench.ts
import { stringKeys } from "../strings/stringKeys";
import { translate } from "../strings/translate";

const cases: [string, string][] = [
  ["ja", "the Japanese table"],
  ["fr", "a translated table, keys it lacks included"],
  ["de", "a short table"],
  ["zh-HK", "a region falling back to its language"],
  ["xx-YY", "a locale without any table"],
];

const rounds = 20_000;
let sink = 0;
for (const [locale, what] of cases) {
  for (let i = 0; i < 2_000; i++) for (const key of stringKeys) sink += translate(locale, key).length;
  const start = process.hrtime.bigint();
  for (let i = 0; i < rounds; i++) for (const key of stringKeys) sink += translate(locale, key).length;
  const ns = Number(process.hrtime.bigint() - start) / (rounds * stringKeys.length);
  console.log(`translate, ${what} (${locale}): ${ns.toFixed(1)} ns per text`);
}
if (sink === 0) console.log("(nothing translated)");

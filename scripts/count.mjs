// Adds up the results of every suite and prints the closing line "N passed, N failed".
// A suite that produced no report but exited non-zero counts as one failure, so a crash
// before the first test can never pass unnoticed.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
let passed = 0;
let failed = 0;

function read(name) {
  const file = join(dir, name);
  return existsSync(file) ? readFileSync(file, "utf8") : null;
}

function exitCode(suite) {
  const rc = read(`${suite}.rc`);
  return rc === null ? 1 : Number(rc.trim());
}

function addVitest(suite) {
  const text = read(`${suite}.json`);
  const rc = exitCode(suite);
  if (text === null) {
    failed += 1;
    return;
  }
  const report = JSON.parse(text);
  passed += report.numPassedTests;
  failed += report.numFailedTests;
  // A file that fails to load holds no failed test but fails its suite.
  const brokenFiles = report.testResults.filter((f) => f.status === "failed" && f.assertionResults.length === 0).length;
  failed += brokenFiles;
  if (rc !== 0 && report.numFailedTests === 0 && brokenFiles === 0) failed += 1;
}

function addJunit(suite) {
  const text = read(`${suite}.xml`);
  const rc = exitCode(suite);
  if (text === null) {
    failed += 1;
    return;
  }
  const cases = [...text.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)];
  let bad = 0;
  for (const c of cases) if (/<(failure|error)\b/.test(c[2] ?? "")) bad += 1;
  passed += cases.length - bad;
  failed += bad;
  if (rc !== 0 && bad === 0) failed += 1;
}

const typecheck = exitCode("typecheck");
if (typecheck === 0) passed += 1;
else failed += 1;
addVitest("unit");
addJunit("host");
addVitest("e2e");
addVitest("smoke");

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

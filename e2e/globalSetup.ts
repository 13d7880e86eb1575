import { execFileSync } from "node:child_process";
import { join } from "node:path";

// Builds the test bundle (mode "e2e", with the test hooks) beside the production one.
export default function setup() {
  const root = join(import.meta.dirname, "..");
  execFileSync("npx", ["vite", "build", "--mode", "e2e", "--outDir", "../build/web-e2e", "--logLevel", "warn"], {
    cwd: root,
    stdio: "inherit",
  });
}

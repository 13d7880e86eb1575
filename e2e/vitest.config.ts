import { defineConfig } from "vitest/config";

// Journeys through the built interface in Debian's Chromium. The production bundle is built by
// the setup step before this runs; the global setup builds the test bundle.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    globalSetup: ["e2e/globalSetup.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    passWithNoTests: true,
  },
});

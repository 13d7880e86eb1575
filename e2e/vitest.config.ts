import { defineConfig } from "vitest/config";

// Journeys through the built interface in Debian's Chromium. The bundle is built by the
// setup step before this runs.
export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    passWithNoTests: true,
  },
});

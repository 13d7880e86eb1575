import { defineConfig } from "vitest/config";

// The real nodeloom executable under Xvfb.
export default defineConfig({
  test: {
    include: ["e2e/smoke/**/*.smoke.ts"],
    environment: "node",
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    passWithNoTests: true,
  },
});

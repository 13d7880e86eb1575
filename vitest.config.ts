import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{core,strings,geometry,workspace,canvas,ui}/**/*.test.{ts,tsx}"],
    environment: "node",
    // Property and fuzz runs take seconds on a quiet machine and several times that on a busy one.
    testTimeout: 60_000,
  },
});

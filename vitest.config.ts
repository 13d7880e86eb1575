import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{core,canvas,workspace,ui}/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});

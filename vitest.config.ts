import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{core,strings,geometry,workspace,canvas,ui}/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});

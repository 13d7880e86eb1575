import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The bundle is packed into the executable, so every file name is stable and
// every asset is referenced from the page skeleton at its root.
export default defineConfig({
  root: "assets",
  publicDir: false,
  base: "/",
  plugins: [react()],
  build: {
    outDir: "../build/web",
    emptyOutDir: true,
    assetsDir: "static",
    modulePreload: { polyfill: false },
    sourcemap: false,
  },
});

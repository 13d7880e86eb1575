import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { productionBinary } from "./hostProcess";

const buildDir = join(productionBinary, "..");

describe("cmake --install", () => {
  const prefix = mkdtempSync(join(tmpdir(), "nodeloom-install-"));
  afterAll(() => rmSync(prefix, { recursive: true, force: true }));

  it("installs the program, a desktop entry, metainfo and icons that the validators accept", () => {
    execFileSync("cmake", ["--install", buildDir, "--prefix", prefix], { encoding: "utf8" });
    const files = (dir: string): string[] =>
      readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
        entry.isDirectory() ? files(join(dir, entry.name)).map((f) => `${entry.name}/${f}`) : [entry.name],
      );
    const sizes = [16, 24, 32, 48, 64, 128, 256, 512];
    expect(files(prefix).sort()).toEqual(
      [
        "bin/nodeloom",
        "share/applications/nodeloom.desktop",
        "share/metainfo/io.github.nodeloom.Nodeloom.metainfo.xml",
        "share/icons/hicolor/scalable/apps/nodeloom.svg",
        ...sizes.map((n) => `share/icons/hicolor/${n}x${n}/apps/nodeloom.png`),
      ].sort(),
    );
    expect(statSync(join(prefix, "bin/nodeloom")).mode & 0o111).not.toBe(0);
    for (const n of sizes) {
      const png = join(prefix, `share/icons/hicolor/${n}x${n}/apps/nodeloom.png`);
      expect(execFileSync("identify", ["-format", "%wx%h", png], { encoding: "utf8" })).toBe(`${n}x${n}`);
    }

    const desktop = join(prefix, "share/applications/nodeloom.desktop");
    // Both validators end with a non-zero status on any error, which makes execFileSync throw.
    expect(execFileSync("desktop-file-validate", [desktop], { encoding: "utf8" })).toBe("");
    const entry = readFileSync(desktop, "utf8");
    expect(entry).toContain("\nExec=nodeloom\n");
    expect(entry).toContain("\nIcon=nodeloom\n");
    expect(entry).toContain("\nStartupWMClass=nodeloom\n");
    // validate-tree also checks that the metainfo's launchable names an installed desktop entry.
    const report = execFileSync("appstreamcli", ["validate-tree", "--no-net", prefix], { encoding: "utf8" });
    expect(report).toContain("Validation was successful");
    expect(report).not.toMatch(/^[EW]: /m);
  });
});

import { describe, expect, it } from "vitest";
import { getHostServices, setBeforeCloseHandler } from "./hostBridge";

describe("getHostServices", () => {
  it.each([
    { name: "no host", win: {} },
    { name: "one service missing", win: { nodeloomHost: { chooseSavePath: async () => null } } },
    { name: "not functions", win: { nodeloomHost: { chooseSavePath: 1, writeTextToFile: "x" } } },
  ])("is null with $name", ({ win }) => {
    expect(getHostServices(win)).toBeNull();
  });

  it("calls through to the host with its own receiver", async () => {
    const calls: unknown[] = [];
    const host = {
      chooseSavePath(this: unknown, filters: unknown, start?: string) {
        calls.push(["choose", this === host, filters, start]);
        return Promise.resolve("/home/u/Documents/map");
      },
      writeTextToFile(this: unknown, path: string, contents: string) {
        calls.push(["write", this === host, path, contents]);
        return Promise.reject(new Error(`Failed to write ${path}: No space left on device`));
      },
    };
    const services = getHostServices({ nodeloomHost: host })!;
    const filters = [{ name: "Nodeloom File", extensions: ["nloom"] }];
    await expect(services.chooseSavePath(filters)).resolves.toBe("/home/u/Documents/map");
    await expect(services.writeTextToFile("/a.nloom", "{}")).rejects.toThrow("/a.nloom");
    expect(calls).toEqual([
      ["choose", true, filters, undefined],
      ["write", true, "/a.nloom", "{}"],
    ]);
  });
});

describe("setBeforeCloseHandler", () => {
  it("puts the handler where the host looks for it", () => {
    const win: { nodeloomBeforeClose?: () => Promise<void> } = {};
    const handler = async () => {};
    setBeforeCloseHandler(handler, win);
    expect(win.nodeloomBeforeClose).toBe(handler);
  });
});

import { describe, expect, it } from "vitest";
import { getHostServices, receiveDrops, setBeforeCloseHandler, type FetchContents } from "./hostBridge";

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

describe("receiveDrops", () => {
  // What waits at each address of the page's origin; the host serves each once.
  const waiting = new Map<string, Uint8Array>([
    ["/dropped/a", new TextEncoder().encode("{\"企画\": 1}")],
    ["/dropped/b", new Uint8Array([0x50, 0x4b, 3, 4, 0xff])],
  ]);
  const fetch: FetchContents = async (address, asText) => {
    const bytes = waiting.get(address);
    if (!bytes) throw new Error("404 Not Found");
    return asText ? new TextDecoder().decode(bytes) : bytes.slice();
  };
  it.each([
    { name: "text is handed on as it is", args: ["企画.nloom", "{}", 2, "", ""], want: ["企画.nloom", "{}", 2, ""] },
    { name: "fetched text is decoded", args: ["企画.nloom", "/dropped/a", 13, "", "text-at"], want: ["企画.nloom", "{\"企画\": 1}", 13, ""] },
    { name: "fetched bytes stay bytes", args: ["a.xmind", "/dropped/b", 5, "", "bytes-at"], want: ["a.xmind", new Uint8Array([0x50, 0x4b, 3, 4, 0xff]), 5, ""] },
    { name: "a failed fetch comes as an error without contents", args: ["gone.nloom", "/dropped/c", 7, "", "text-at"], want: ["gone.nloom", "", 7, "404 Not Found"] },
    { name: "an error comes with no contents", args: ["big.nloom", "", 1 << 30, "", ""], want: ["big.nloom", "", 1 << 30, ""] },
  ] as const)("$name", async ({ args, want }) => {
    const calls: unknown[][] = [];
    const [name, text, size, error, encoding] = args;
    receiveDrops((...received) => calls.push(received), fetch)(name, text, size, error, encoding);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual([want]);
  });
});

import { describe, expect, it } from "vitest";
import { createMemoryStorage } from "./storage";

describe("key-value storage", () => {
  it("answers reads from memory at once and writes in the order issued", async () => {
    const storage = createMemoryStorage({ a: "1" });
    const results = [storage.setItem("b", "2"), storage.removeItem("a"), storage.setItem("c", "3"), storage.setItem("b", "4")];
    expect([storage.getItem("a"), storage.getItem("b"), storage.getItem("c")]).toEqual([null, "4", "3"]);
    expect(storage.snapshot()).toEqual({ a: "1" });
    expect(await Promise.all(results)).toEqual([true, true, true, true]);
    expect(storage.snapshot()).toEqual({ b: "4", c: "3" });
  });

  it("lets a newer write replace one still waiting for the same key", async () => {
    // The waiting write would not fit the store: it fails if it ever goes out. Replaced, it never
    // does, and its caller gets the newer write's outcome.
    const storage = createMemoryStorage({}, { quota: 20 });
    const writes = [storage.setItem("k", "v1"), storage.setItem("k", "x".repeat(30)), storage.setItem("k", "v3")];
    expect(await Promise.all(writes)).toEqual([true, true, true]);
    expect(storage.snapshot()).toEqual({ k: "v3" });
  });

  it("reports a write beyond a full store as failed and keeps the stored text readable", async () => {
    const storage = createMemoryStorage({ session: "old" }, { quota: 20 });
    expect(await storage.setItem("session", "x".repeat(30))).toBe(false);
    expect(storage.getItem("session")).toBe("old");
    expect(await storage.setItem("session", "new")).toBe(true);
    expect(storage.snapshot()).toEqual({ session: "new" });
  });

  it("after a failed write reads what the store holds, once no newer write to the key is waiting", async () => {
    const storage = createMemoryStorage({ k: "initial", r: "kept" });
    expect(await storage.setItem("k", "saved")).toBe(true);
    storage.failWrites = true;
    const first = storage.setItem("k", "lost");
    const second = storage.setItem("k", "also lost");
    const removal = storage.removeItem("r");
    expect(await first).toBe(false);
    // The newer write is still on its way, so reads keep answering it.
    expect(storage.getItem("k")).toBe("also lost");
    expect(await Promise.all([second, removal])).toEqual([false, false]);
    expect([storage.getItem("k"), storage.getItem("r")]).toEqual(["saved", "kept"]);
    expect(storage.snapshot()).toEqual({ k: "saved", r: "kept" });
    storage.failWrites = false;
    expect(await storage.removeItem("k")).toBe(true);
    expect(storage.getItem("k")).toBeNull();
  });
});

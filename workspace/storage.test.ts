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
    const order: string[] = [];
    const storage = createMemoryStorage();
    // The first write goes out at once; the next two wait behind it and only the last is written.
    const writes = ["v1", "v2", "v3"].map((v) => storage.setItem("k", v).then((ok) => order.push(`${v}:${ok}`)));
    await storage.whenIdle();
    await Promise.all(writes);
    expect(order).toEqual(["v1:true", "v2:true", "v3:true"]);
    expect(storage.snapshot()).toEqual({ k: "v3" });
  });

  it("reports a write beyond a full store as failed and keeps the stored text readable", async () => {
    const storage = createMemoryStorage({ session: "old" }, { quota: 20 });
    expect(await storage.setItem("session", "x".repeat(30))).toBe(false);
    expect(storage.getItem("session")).toBe("old");
    expect(await storage.setItem("session", "new")).toBe(true);
    expect(storage.snapshot()).toEqual({ session: "new" });
  });

  it("undoes a failed write in memory only when no newer write to the key is waiting", async () => {
    const storage = createMemoryStorage({ k: "stored" });
    storage.failWrites = true;
    const first = storage.setItem("k", "lost");
    const second = storage.setItem("k", "also lost");
    const gone = storage.removeItem("other");
    expect(storage.getItem("k")).toBe("also lost");
    expect(await Promise.all([first, second, gone])).toEqual([false, false, false]);
    expect(storage.getItem("k")).toBe("stored");
    storage.failWrites = false;
    expect(await storage.removeItem("k")).toBe(true);
    expect(storage.getItem("k")).toBeNull();
  });
});

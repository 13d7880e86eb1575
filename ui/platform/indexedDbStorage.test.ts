import { describe, expect, it } from "vitest";
import { openStorage } from "./indexedDbStorage";

describe("openStorage", () => {
  it("starts empty with failing writes where IndexedDB cannot be opened", async () => {
    const broken = { open: () => { throw new Error("denied"); } } as unknown as IDBFactory;
    const storage = await openStorage({ indexedDB: broken });
    expect(storage.getItem("nodeloom_settings")).toBeNull();
    expect(await storage.setItem("nodeloom_settings", "{}")).toBe(false);
    expect(storage.getItem("nodeloom_settings")).toBeNull();
  });
});

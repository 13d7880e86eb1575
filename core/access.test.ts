import { describe, expect, it } from "vitest";
import { changedIdsSince, rememberChange } from "./access";

describe("what a record changed", () => {
  it("is known directly, in place and through records in between, and never guessed", () => {
    const a = { x: 1, y: 2 };
    const b = { ...a, x: 3 };
    rememberChange(b, a, ["x"]);
    rememberChange(b, b, ["z"]); // written in place after it was built
    const c = { ...b, y: 4 };
    rememberChange(c, b, ["y"]);
    const stranger = { ...c };
    expect([...changedIdsSince(a, b)!].sort()).toEqual(["x", "z"]);
    expect([...changedIdsSince(a, c)!].sort()).toEqual(["x", "y", "z"]);
    expect(changedIdsSince(b, c)).toEqual(["y"]);
    expect(changedIdsSince(c, c)).toEqual([]);
    // Backwards, from an unrelated record, or to one that noted nothing: unknown.
    expect(changedIdsSince(c, a)).toBeNull();
    expect(changedIdsSince(stranger, c)).toBeNull();
    expect(changedIdsSince(a, stranger)).toBeNull();
  });
});

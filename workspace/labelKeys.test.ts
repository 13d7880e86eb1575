import { describe, expect, it } from "vitest";
import { stringKeys } from "../strings/stringKeys";
import { shortcutLabelKey } from "./labelKeys";
import { shortcutActionIds } from "./shortcuts";

describe("shortcutLabelKey", () => {
  it.each([
    { actionId: "new", expected: "newFile" },
    { actionId: "deleteNodeBackspace", expected: "deleteNode" },
    { actionId: "editNodeSpace", expected: "editNode" },
    { actionId: "editNodeF2", expected: "editNode" },
    { actionId: "saveAs", expected: "saveAs" },
    { actionId: "panMode", expected: "panMode" },
    { actionId: "file", expected: undefined },
    { actionId: "constructor", expected: undefined },
  ])("labels $actionId with $expected", ({ actionId, expected }) => {
    expect(shortcutLabelKey(actionId)).toBe(expected);
  });

  it("gives every action of the shortcut table a key of the string tables", () => {
    for (const id of shortcutActionIds) expect(stringKeys).toContain(shortcutLabelKey(id));
  });
});

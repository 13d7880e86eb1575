import { describe, expect, it } from "vitest";
import { createDriver } from "./testDriver";

// The text boxes over the map, as the capture and edit box components drive them.
function setup() {
  const d = createDriver();
  d.select("root").addChild().updateNode("n_1", { text: "Plan" });
  const depth = d.state.undoStack.length;
  const run = d.editor.run;
  return { d, run, depth, title: () => d.node("n_1").text };
}

describe("the capture box", () => {
  it.each([
    { name: "typed text replaces the whole title on Enter", typed: "Budget", expected: "Budget", steps: 1 },
    { name: "trailing blanks are removed", typed: "Budget   ", expected: "Budget", steps: 1 },
    { name: "a blank box stores nothing", typed: "   ", expected: "Plan", steps: 0 },
    { name: "Japanese", typed: "予算案", expected: "予算案", steps: 1 },
  ])("$name", ({ typed, expected, steps }) => {
    const { d, run, depth, title } = setup();
    run("typeInCapture", typed, false);
    expect(title()).toBe("Plan");
    run("captureCommit");
    expect(title()).toBe(expected);
    expect(d.state.undoStack).toHaveLength(depth + steps);
    expect(d.editor.store.getState().typing.capture).toBe("");
  });

  it("Escape empties the box and stores nothing", () => {
    const { d, run, depth, title } = setup();
    run("typeInCapture", "x", false);
    run("captureCancel");
    run("captureCommit");
    expect(title()).toBe("Plan");
    expect(d.state.undoStack).toHaveLength(depth);
  });
});

describe("the edit box", () => {
  it("opens with the title, stores the edited text on Enter and ends editing", () => {
    const { d, run, title } = setup();
    run("beginEditing", "n_1");
    expect(d.editor.store.getState().typing.edit).toBe("Plan");
    run("typeInEditBox", "Plan B\nsecond line  ");
    run("commitEditing");
    expect(title()).toBe("Plan B\nsecond line");
    expect(d.state.editingNodeId).toBeNull();
  });

  it("cleared and stored gives the new-topic text; Escape keeps the old title", () => {
    const { d, run, title } = setup();
    run("beginEditing", "n_1");
    run("typeInEditBox", "");
    run("commitEditing");
    expect(title()).toBe("New Topic");
    run("beginEditing", "n_1");
    expect(d.editor.store.getState().typing.edit).toBe("");
    run("typeInEditBox", "Something");
    run("cancelEditing");
    expect(title()).toBe("New Topic");
  });
});

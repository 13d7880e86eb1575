import { describe, expect, it } from "vitest";
import { buildDocument } from "../core/fixtures";
import { findHits, matches, replaceEvery, replaceFirst } from "./search";

describe("case-insensitive matching on whole characters", () => {
  it.each([
    { script: "Latin", title: "Cat catalog", query: "cat", first: "dog catalog", every: "dog dogalog" },
    { script: "a full stop is a full stop", title: "a.b axb A.B", query: "a.b", first: "dog axb A.B", every: "dog axb dog" },
    { script: "Turkish dotted capital", title: "İstanbul istanbul", query: "i", first: "dogstanbul istanbul", every: "dogstanbul dogstanbul" },
    { script: "Turkish, the text after stays whole", title: "İİx", query: "i̇", first: "dogİx", every: "dogdogx" },
    { script: "German sharp s keeps its place", title: "Straße STRASSE", query: "ße", first: "Stradog STRASSE", every: "Stradog STRASSE" },
    { script: "ligature", title: "ﬁne ﬁx", query: "ﬁ", first: "dogne ﬁx", every: "dogne dogx" },
    { script: "Japanese", title: "予算と予算案", query: "予算", first: "dogと予算案", every: "dogとdog案" },
    { script: "emoji", title: "🚀 launch 🚀", query: "🚀", first: "dog launch 🚀", every: "dog launch dog" },
    { script: "a combining mark goes with its letter", title: "café cafe\u0301 cafes", query: "cafe", first: "café dog cafes", every: "café dog dogs" },
    { script: "an emoji sequence stays whole", title: "👩‍💻 dev", query: "👩", first: "dog dev", every: "dog dev" },
    { script: "no match", title: "Other", query: "topic", first: "Other", every: "Other" },
  ])("$script", ({ title, query, first, every }) => {
    expect(replaceFirst(title, query, "dog")).toBe(first);
    expect(replaceEvery(title, query, "dog")).toBe(every);
  });

  it("never begins a match inside a letter whose lower case is two characters", () => {
    expect(matches("İ", "\u0307")).toEqual([]);
  });

  it("finds titles in map order, hidden and floating topics included, and only titles", () => {
    const doc = buildDocument({ root: ["a", "b", "c"] }, {
      a: { text: "Topic A" },
      b: { text: "Other", note: "topic" },
      c: { text: "my topic", isCollapsed: true },
      f: { text: "floating TOPIC", parentId: null },
    });
    expect(findHits(doc, "topic")).toEqual(["a", "c", "f"]);
    expect(findHits(doc, "")).toEqual([]);
  });
});

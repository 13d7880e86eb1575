// Tab titles. The active tab's title follows its document at once (the store applies `retitled`
// after every change of the document or the language); parked tabs keep theirs until stashed.
import type { MapDocument } from "../core/model";
import { translate } from "../strings/translate";
import { effectiveLocale } from "./settings";
import type { EditorState } from "./store";

/** The title a tab shows for a document: its trimmed name, or the `untitled` text. */
export function tabTitle(doc: MapDocument, locale: string): string {
  const name = typeof doc.fileName === "string" ? doc.fileName.trim() : "";
  return name !== "" ? name : translate(locale, "untitled");
}

/** The workspace with the active tab's title following its document; unchanged when it already does. */
export function retitled(s: EditorState): EditorState {
  const id = s.workspace.activeTabId;
  if (id === null) return s;
  const title = tabTitle(s.live.document, effectiveLocale(s.settings));
  const at = s.workspace.tabs.findIndex((t) => t.id === id);
  if (at < 0 || s.workspace.tabs[at].title === title) return s;
  const tabs = s.workspace.tabs.slice();
  tabs[at] = { id, title };
  return { ...s, workspace: { ...s.workspace, tabs } };
}


// Opening the edit box on a topic.
import { getNode } from "../access";
import type { MapDocument } from "../model";

/** Texts that stand in for a title; the edit box opens empty on them. */
export const PLACEHOLDER_TEXTS: readonly string[] = ["新しいトピック", "New Topic", "メインテーマ", "Main Theme"];

/**
 * The edit box's starting text for a topic: empty when its trimmed title is a placeholder, the
 * title otherwise; undefined when the topic does not exist.
 */
export function initialEditText(doc: MapDocument, id: string): string | undefined {
  const node = getNode(doc, id);
  if (!node) return undefined;
  const text = typeof node.text === "string" ? node.text : "";
  return PLACEHOLDER_TEXTS.includes(text.trim()) ? "" : text;
}

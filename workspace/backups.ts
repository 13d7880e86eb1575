// Rolling local backups of a tab: a list of snapshots, newest first, stored as compact JSON under
// "nodeloom_backups_v1:" + the tab id.
//
// Size budget. A snapshot carries the tab's document, path and saved flag in full, and as much of
// its undo and redo history as fits in HISTORY_BUDGET characters, newest entries first (a
// 1,000-topic map's document is about 650,000 characters, so a handful of steps; a 10,000-topic
// map carries none). A whole list stays within LIST_BUDGET characters: older snapshots beyond it
// roll off as they would beyond the snapshot count, but the newest one is always kept, whatever
// its size. So a write never has to build or store a text that cannot be built, and a restored
// tab always works; only its undo depth may be shorter than it was.
//
//   const list = createBackupLists(storage, texts);
//   await list.add(tabId, live, now, maxSnapshots);   // one snapshot in front, written at once
//   readBackups(storage, tabId)                        // the stored list, [] when none or damaged
import type { MapDocument } from "../core/model";
import type { DocumentTexts } from "./documentText";
import { restoreEntry, type HistoryEntry } from "./historyStep";
import { settleHistory } from "./history";
import type { LiveState } from "./liveState";
import { backupKeyPrefix, type KeyValueStorage } from "./storage";
import type { TabState } from "./store";

export const HISTORY_BUDGET = 2_000_000;
export const LIST_BUDGET = 16_000_000;

export interface BackupSnapshot {
  ts: number;
  doc: TabState;
}

export const backupKey = (tabId: string) => backupKeyPrefix + tabId;

/** The tab's stored list; an absent record, a damaged text or a value that is no list answer []. */
export function readBackups(storage: KeyValueStorage, tabId: string): BackupSnapshot[] {
  const text = storage.getItem(backupKey(tabId));
  if (text === null) return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? (value as BackupSnapshot[]) : [];
  } catch {
    return [];
  }
}

/**
 * The history texts of a stack that fit in `budget` characters, newest first walked and written
 * oldest first, and the characters they took. A text that cannot be restored ends the walk.
 */
function stackWithin(
  stack: readonly HistoryEntry[],
  anchor: MapDocument,
  budget: number,
  texts: DocumentTexts,
): { kept: string[]; used: number } {
  const kept: string[] = [];
  let used = 0;
  let current = anchor;
  // Each text is about as long as the one after it: a text that would not fit is not written at
  // all, so a map too large for the budget costs no history texts.
  let estimate = texts.length(anchor);
  for (let i = stack.length - 1; i >= 0 && used + estimate <= budget; i--) {
    const entry = stack[i];
    let text: string;
    try {
      current = restoreEntry(entry, current);
      text = typeof entry === "string" ? entry : JSON.stringify(current);
    } catch {
      break;
    }
    const cost = JSON.stringify(text).length + 1;
    if (used + cost > budget) break;
    kept.push(text);
    used += cost;
    estimate = text.length;
  }
  return { kept: kept.reverse(), used };
}

/** One snapshot of a live state as compact JSON in parts (see documentText.ts), its history cut to the budget. */
export function snapshotText(live: LiveState, ts: number, texts: DocumentTexts, historyBudget = HISTORY_BUDGET): string[] {
  const settled = settleHistory(live);
  const undo = stackWithin(settled.undoStack, settled.historyBase, historyBudget, texts);
  // Redo entries are anchored to the same document as the undo entries: the current one.
  const redo = stackWithin(settled.redoStack, settled.historyBase, historyBudget - undo.used, texts);
  return [
    `{"ts":${Math.floor(ts)},"doc":{"file":`,
    ...texts.parts(settled.document),
    `,"filePath":${JSON.stringify(settled.filePath)},"isSaved":${settled.isSaved === true},"undoStack":`,
    JSON.stringify(undo.kept),
    `,"redoStack":`,
    JSON.stringify(redo.kept),
    "}}",
  ];
}

/** A snapshot's text in parts. */
type Snapshot = readonly string[];
const sizeOf = (snapshot: Snapshot) => snapshot.reduce((sum, part) => sum + part.length, 0);

/**
 * The snapshots to keep: the new one in front, then older ones while the count and the list
 * budget allow. The newest is kept even when it alone is over the budget.
 */
export function rollList(newest: Snapshot, older: readonly Snapshot[], maxSnapshots: number, listBudget = LIST_BUDGET): Snapshot[] {
  const count = Math.max(1, Math.floor(Number.isFinite(maxSnapshots) ? maxSnapshots : 20));
  const kept = [newest];
  let used = sizeOf(newest) + 2;
  for (const snapshot of older) {
    const size = sizeOf(snapshot);
    if (kept.length >= count || used + size + 1 > listBudget) break;
    kept.push(snapshot);
    used += size + 1;
  }
  return kept;
}

export interface BackupLists {
  /**
   * Puts a snapshot of the live state in front of the tab's list and writes the list. Answers
   * the new list's length at once and the write's outcome later; a failed write leaves the
   * stored list as it was and is ignored.
   */
  add(tabId: string, live: LiveState, now: number, maxSnapshots: number): { count: number; written: Promise<boolean> };
  /** The stored list's length. */
  count(tabId: string): number;
  clear(tabId: string): Promise<boolean>;
}

/**
 * The backup lists of the open tabs. Each list's snapshot texts are kept once read, so adding a
 * snapshot adds its parts instead of parsing and writing out the whole list again.
 */
export function createBackupLists(storage: KeyValueStorage, texts: DocumentTexts): BackupLists {
  const lists = new Map<string, Snapshot[]>();
  const entriesOf = (tabId: string): Snapshot[] => {
    let entries = lists.get(tabId);
    if (!entries) {
      entries = readBackups(storage, tabId).map((entry) => [JSON.stringify(entry)]);
      lists.set(tabId, entries);
    }
    return entries;
  };
  return {
    add(tabId, live, now, maxSnapshots) {
      const entries = rollList(snapshotText(live, now, texts), entriesOf(tabId), maxSnapshots);
      lists.set(tabId, entries);
      // Given in parts, so that the storage keeps the older snapshots' texts as they are stored.
      const parts = ["["];
      entries.forEach((entry, i) => parts.push(...(i === 0 ? entry : [",", ...entry])));
      parts.push("]");
      return { count: entries.length, written: storage.setItem(backupKey(tabId), parts) };
    },
    count: (tabId) => entriesOf(tabId).length,
    clear(tabId) {
      lists.delete(tabId);
      return storage.removeItem(backupKey(tabId));
    },
  };
}

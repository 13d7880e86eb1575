// The editing operations bound to the live state: each one reads the state as it stands, commits
// the operation's document through `commitDocument` and sets the selection it leaves.
//
//   state = editOps.addChild(state, deps);
//   state = editOps.updateNode(state, id, { text: "Plan" }, deps);
import { copy as copyBranches, cut as cutBranches, paste as pasteBranches, type SubtreeClipboard } from "../core/clipboard";
import * as ops from "../core/operations";
import type { Edit, EditDeps, PictureData } from "../core/operations";
import { commitDocument } from "./history";
import type { LiveState } from "./liveState";

/** Commits an operation's outcome and sets the selection it leaves; null changes nothing. */
export function applyEdit<S extends LiveState>(state: S, edit: Edit | null): S {
  if (edit === null) return state;
  let next = edit.document ? commitDocument(state, edit.document, edit.derivation) : state;
  if (edit.select && edit.select.length > 0) next = { ...next, selection: [...edit.select], primarySelection: edit.select[0] };
  if (edit.recentre) next = { ...next, recentreRequest: next.recentreRequest + 1 };
  return next;
}

/** Platform pieces of the clipboard and picture paths. */
export interface PlatformDeps {
  /** Writes plain text to the system clipboard; failures (thrown or rejected) are ignored. */
  readonly writeClipboardText?: (text: string) => void | Promise<void>;
  /** Reads a file as a data URL; rejects when the file cannot be read. */
  readonly readFileAsDataUrl?: (file: PictureFile) => Promise<string>;
  /** The natural size of a picture, or null when it cannot be decoded. */
  readonly decodeImageSize?: (dataUrl: string) => Promise<{ width: number; height: number } | null>;
  /** One English line on the console. */
  readonly logError?: (line: string) => void;
}

/** What the picture chooser reports: a file with its media type. */
export interface PictureFile {
  readonly type: string;
}

type Bound<A extends unknown[]> = <S extends LiveState>(state: S, ...args: A) => S;
const bind = <A extends unknown[]>(op: (state: LiveState, ...args: A) => Edit | null): Bound<A> =>
  (state, ...args) => applyEdit(state, op(state, ...args));

export const addChild = bind((s, deps: EditDeps) => ops.addChild(s, deps));
export const addSibling = bind((s, deps: EditDeps) => ops.addSibling(s, deps));
export const deleteNode = bind((s, deps: EditDeps) => ops.deleteNode(s, deps));
export const updateNode = bind((s, id: string, patch: ops.NodePatch, deps: EditDeps) => ops.updateNode(s, id, patch, deps));
export const updateAllNodes = bind((s, patch: ops.NodePatch, deps: EditDeps) => ops.updateAllNodes(s, patch, deps));
export const updateFile = bind((s, patch: ops.FilePatch, deps: EditDeps) => ops.updateFile(s, patch, deps));
export const commitEditedText = bind((s, id: string, text: string, deps: EditDeps) => ops.commitEditedText(s, id, text, deps));
export const toggleCollapse = bind((s, id: string, deps: EditDeps) => ops.toggleCollapse(s, id, deps));
export const collapseAll = bind((s) => ops.collapseAll(s));
export const expandAll = bind((s) => ops.expandAll(s));
export const navigate = bind((s, direction: ops.Direction) => ops.navigate(s, direction));
export const addRelationship = bind((s, deps: EditDeps) => ops.addRelationship(s, deps));
export const removeRelationshipsForSelection = bind((s) => ops.removeRelationshipsForSelection(s));
export const applyLayout = bind((s, layoutId: number, deps: EditDeps) => ops.applyLayout(s, layoutId, deps));
export const setEdgeStyle = bind((s, edgeStyle: number) => ops.setEdgeStyle(s, edgeStyle));

/** Opens the edit box on a topic: the buffer starts empty on a placeholder title. */
export function beginEditing<S extends LiveState>(state: S, id: string): S {
  const text = ops.initialEditText(state.document, id);
  return text === undefined ? state : { ...state, editingNodeId: id, editText: text };
}

/** Remembers the picture target before the chooser opens; the caller then opens the chooser. */
export function beginAddImage<S extends LiveState>(state: S): S {
  return { ...state, pictureTarget: ops.pictureTargetFor(state) };
}

/**
 * Reads and decodes the chosen picture. Null when there is no file, it is not an image, or the
 * read fails (logged as "Failed to read image file"); a picture that does not decode comes back
 * without a size.
 */
export async function readPicture(file: PictureFile | null | undefined, platform: PlatformDeps): Promise<PictureData | null> {
  if (!file || typeof file.type !== "string" || !file.type.startsWith("image/")) return null;
  let dataUrl: string;
  try {
    if (!platform.readFileAsDataUrl) throw new Error("no file reader");
    dataUrl = await platform.readFileAsDataUrl(file);
  } catch {
    platform.logError?.("Failed to read image file");
    return null;
  }
  let size: PictureData["size"] = null;
  try {
    size = (await platform.decodeImageSize?.(dataUrl)) ?? null;
  } catch {
    size = null;
  }
  return { dataUrl, size };
}

/** Stores a picture read by `readPicture` on the picture target (re-resolved) and selects it. */
export function attachPicture<S extends LiveState>(state: S, picture: PictureData, deps: EditDeps): S {
  return applyEdit(state, ops.attachPicture(state, state.pictureTarget, picture, deps));
}

/** Copies the selected branches and writes their text to the system clipboard. */
export function copy(state: LiveState, platform: PlatformDeps): SubtreeClipboard | null {
  const copied = copyBranches(state);
  if (!copied) return null;
  writeText(platform, copied.text);
  return copied.clipboard;
}

/** Copy, then delete; null (nothing changed) when the primary selection is the root or missing. */
export function cut<S extends LiveState>(state: S, deps: EditDeps, platform: PlatformDeps): { state: S; clipboard: SubtreeClipboard } | null {
  const result = cutBranches(state, deps);
  if (!result) return null;
  writeText(platform, result.text);
  return { state: applyEdit(state, result.edit), clipboard: result.clipboard };
}

/** Inserts the clipboard's branches under the primary selection as one commit. */
export function paste<S extends LiveState>(state: S, clipboard: SubtreeClipboard, deps: EditDeps): S {
  return applyEdit(state, pasteBranches(state, clipboard, deps));
}

function writeText(platform: PlatformDeps, text: string): void {
  try {
    const pending = platform.writeClipboardText?.(text);
    if (pending && typeof pending.catch === "function") pending.catch(() => undefined);
  } catch {
    // The subtree clipboard is stored all the same, so paste still works.
  }
}

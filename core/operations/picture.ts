// Attaching a picture to a topic.
import { getNode } from "../access";
import type { MapDocument } from "../model";
import { updateNode } from "./patches";
import type { Edit, EditDeps, EditView } from "./edit";

/** Media types the picture chooser offers. */
export const PICTURE_TYPES = "image/png,image/jpeg,image/gif,image/webp,image/svg+xml";

const MAX_SIDE = 200;
/** The box of a picture that cannot be decoded. */
export const UNDECODED_BOX = { width: 200, height: 150 } as const;

/**
 * The display box of a picture of natural size pw × ph: at most 200 × 200, aspect kept, halves
 * rounded up (300 × 450 gives 133 × 200). A size that is not positive and finite gets 200 × 150.
 */
export function pictureBox(pw: number, ph: number): { width: number; height: number } {
  if (!(pw > 0 && ph > 0 && Number.isFinite(pw) && Number.isFinite(ph))) return { ...UNDECODED_BOX };
  let width = pw;
  let height = ph;
  if (width > MAX_SIDE) {
    height = Math.round((MAX_SIDE * height) / width);
    width = MAX_SIDE;
  }
  if (height > MAX_SIDE) {
    width = Math.round((MAX_SIDE * width) / height);
    height = MAX_SIDE;
  }
  return { width, height };
}

/** The topic a picture goes to: the primary selection when it exists, else the root. */
export function pictureTargetFor(view: EditView): string {
  return getNode(view.document, view.primarySelection) ? (view.primarySelection as string) : view.document.rootId;
}

/** A picture read from a file: its data URL and natural size, or null size when it did not decode. */
export interface PictureData {
  readonly dataUrl: string;
  readonly size: { readonly width: number; readonly height: number } | null;
}

/**
 * Stores the picture on the remembered target when it still exists, else on the primary
 * selection, else on the root, and selects that topic alone.
 */
export function attachPicture(view: EditView, target: string | null, picture: PictureData, deps: EditDeps): Edit | null {
  const doc: MapDocument = view.document;
  const id = target !== null && getNode(doc, target) ? target : pictureTargetFor(view);
  const box = picture.size ? pictureBox(picture.size.width, picture.size.height) : { ...UNDECODED_BOX };
  const edit = updateNode(view, id, { imageData: picture.dataUrl, imageWidth: box.width, imageHeight: box.height }, deps);
  return edit && { ...edit, select: [id] };
}

// Chosen pictures: the size limit shared by topic and background pictures, and the background
// picture's processing (scaled to at most 1920 pixels a side and stored as a JPEG).
import { jaOrEn } from "../strings/jaOrEn";
import type { Editor } from "./editor";
import type { ChosenFile } from "./platform";
import { effectiveLocale } from "./settings";
import { editShell } from "./ribbonCommands";

/**
 * Files larger than this are refused before they are read: a picture is stored inside the map as
 * text, so a very large one would slow every save, backup and undo step of that map.
 */
export const PICTURE_SIZE_LIMIT = 10 * 1024 * 1024;

const BACKGROUND_MAX_SIDE = 1920;
export const BACKGROUND_JPEG_QUALITY = 0.85;

/**
 * The stored size of a background picture of w × h: both sides scaled by min(1920 / w, 1920 / h)
 * when either exceeds 1920, each rounded, and never below one pixel, so that a 5000 × 1 strip
 * still has a drawable row.
 */
export function backgroundPictureSize(width: number, height: number): { width: number; height: number } {
  const scale = width > BACKGROUND_MAX_SIDE || height > BACKGROUND_MAX_SIDE
    ? Math.min(BACKGROUND_MAX_SIDE / width, BACKGROUND_MAX_SIDE / height)
    : 1;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

/**
 * True when the file may be read as a picture. A file over the limit is refused with a notice the
 * user sees (and a console line); a file that is not a picture is refused quietly.
 */
export function acceptPicture(editor: Editor, file: ChosenFile | null): file is ChosenFile {
  if (!file || typeof file.type !== "string" || !file.type.startsWith("image/")) return false;
  if (file.size > PICTURE_SIZE_LIMIT) {
    const locale = effectiveLocale(editor.store.getState().settings);
    const mb = Math.round(PICTURE_SIZE_LIMIT / (1024 * 1024));
    const notice = jaOrEn(
      locale,
      `画像が大きすぎます（${mb} MB まで）：${file.name}`,
      `The picture is too large (${mb} MB at most): ${file.name}`,
    );
    editShell(editor, { notice });
    editor.platform.logError("Picture file too large");
    return false;
  }
  return true;
}

/**
 * Reads a chosen background picture and answers it as a JPEG data URL at its stored size, or
 * null when it cannot be read or decoded (nothing changes then).
 */
export async function readBackgroundPicture(editor: Editor, file: ChosenFile): Promise<string | null> {
  const { platform } = editor;
  let dataUrl: string;
  try {
    dataUrl = await file.dataUrl();
  } catch {
    platform.logError("Failed to read image file");
    return null;
  }
  const natural = await platform.decodeImageSize(dataUrl).catch(() => null);
  if (!natural || !(natural.width > 0 && natural.height > 0)) return null;
  const size = backgroundPictureSize(natural.width, natural.height);
  return platform.encodeJpeg(dataUrl, size.width, size.height, BACKGROUND_JPEG_QUALITY).catch(() => null);
}

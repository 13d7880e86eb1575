// Messages the user must see: a save that failed and where its copy went, a file refused or not
// readable, an export drawn smaller than asked. A notice stays until it is dismissed; a newer
// notice of the same kind about the same tab takes the older one's place, so a save that keeps
// failing shows one message, not a pile.
//
// The string tables have no keys for these texts, so they are worded here in Japanese and English
// (`jaOrEn`), like the other fixed texts.
import { jaOrEn } from "../strings/jaOrEn";
import type { Editor } from "./editor";

export type NoticeBody =
  /** A save did not reach its file; the document was offered as a download instead. */
  | { kind: "saveFailed"; path: string | null; reason: string; fallbackName: string }
  /** A file over the size limit. */
  | { kind: "fileTooLarge"; name: string; limitMiB: number }
  /** A file of a kind the command does not read. */
  | { kind: "wrongKind"; name: string; accepted: readonly string[] }
  /** A file that could not be read or is not a map. */
  | { kind: "readFailed"; name: string; reason: string }
  /** The map changed while a file was being read, so the file was not loaded over it. */
  | { kind: "changedWhileReading"; name: string }
  /** A picture export drawn at a smaller scale than asked, to stay within the raster limits. */
  | { kind: "exportScaledDown"; name: string; width: number; height: number; scale: number }
  | { kind: "exportFailed"; name: string; reason: string }
  /** A chosen picture over the picture size limit. */
  | { kind: "pictureTooLarge"; name: string; limitMB: number };

export type Notice = NoticeBody & {
  readonly id: number;
  /** The tab the notice is about, or null for the map shown before any tab exists. */
  readonly tabId: string | null;
};

/** Shows a notice; one of the same kind about the same tab is replaced. */
export function showNotice(editor: Editor, tabId: string | null, body: NoticeBody): void {
  editor.store.update((s) => {
    const id = s.notices.reduce((max, n) => Math.max(max, n.id), 0) + 1;
    const kept = s.notices.filter((n) => !(n.kind === body.kind && n.tabId === tabId));
    return { ...s, notices: [...kept, { ...body, id, tabId } as Notice] };
  });
}

export function dismissNotice(editor: Editor, id: number): void {
  editor.store.update((s) => (s.notices.some((n) => n.id === id) ? { ...s, notices: s.notices.filter((n) => n.id !== id) } : s));
}

/** The notice's text in the locale's wording. */
export function noticeText(notice: NoticeBody, locale: string): string {
  const t = (ja: string, en: string) => jaOrEn(locale, ja, en);
  switch (notice.kind) {
    case "saveFailed": {
      const where = notice.path ?? t("ファイル", "the file");
      return t(
        `${where} に保存できませんでした（${notice.reason}）。コピーを「${notice.fallbackName}」としてダウンロードフォルダーに保存しました。マップは未保存のままです。`,
        `Could not save to ${where} (${notice.reason}). A copy was downloaded as "${notice.fallbackName}" to your Downloads folder. The map is still unsaved.`,
      );
    }
    case "fileTooLarge":
      return t(
        `「${notice.name}」は大きすぎるため開けません（上限 ${notice.limitMiB} MiB）。`,
        `"${notice.name}" is too large to open (the limit is ${notice.limitMiB} MiB).`,
      );
    case "wrongKind":
      return t(
        `「${notice.name}」は開ける種類のファイルではありません（${notice.accepted.join(", ")}）。`,
        `"${notice.name}" is not a kind of file this command opens (${notice.accepted.join(", ")}).`,
      );
    case "readFailed":
      return t(`「${notice.name}」を読み込めませんでした（${notice.reason}）。`, `Could not read "${notice.name}" (${notice.reason}).`);
    case "changedWhileReading":
      return t(
        `「${notice.name}」の読み込み中にマップが変更されたため、読み込みを中止しました。`,
        `The map changed while "${notice.name}" was being read, so the file was not loaded over it.`,
      );
    case "exportScaledDown":
      return t(
        `マップが大きいため、「${notice.name}」は ${notice.width} × ${notice.height} ピクセル（倍率 ${round(notice.scale)}）に縮小して書き出しました。`,
        `The map is too large for the chosen scale: "${notice.name}" was scaled down to fit, ${notice.width} × ${notice.height} pixels (scale ${round(notice.scale)}).`,
      );
    case "exportFailed":
      return t(`「${notice.name}」を書き出せませんでした（${notice.reason}）。`, `Could not export "${notice.name}" (${notice.reason}).`);
    case "pictureTooLarge":
      return t(`画像が大きすぎます（${notice.limitMB} MB まで）：${notice.name}`, `The picture is too large (${notice.limitMB} MB at most): ${notice.name}`);
  }
}

const round = (n: number) => String(Math.round(n * 100) / 100);

/** The dismiss button's text. */
export const closeNoticeLabel = (locale: string) => jaOrEn(locale, "閉じる", "Close");

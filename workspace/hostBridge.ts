// The page's view of the desktop host. When the program runs in its own window, the host injects
// `window.nodeloomHost` before any page script runs; in a plain browser (the journeys in Chromium)
// it is absent and the interface uses the web fallbacks.

/** One entry of the save dialog's type list: a shown name and extensions without dots. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

/** How a file write ended when it did not fail. */
export type WriteOutcome = "written" | "superseded";

/** The two native services. Each call is answered on its own, in any order. */
export interface HostServices {
  /** Shows the native save dialog; the chosen path as typed (no extension added), or null when cancelled. */
  chooseSavePath(filters: FileFilter[], start?: string): Promise<string | null>;
  /**
   * Writes the text's UTF-8 bytes (a lone surrogate becomes U+FFFD); rejects with an Error whose
   * message names the path and the reason. Writes of one file are applied in the order asked:
   * "superseded" means a newer write of the same file arrived before this one started, so this
   * text was never written and the newer write's answer tells how the file ended up.
   */
  writeTextToFile(path: string, contents: string): Promise<WriteOutcome>;
}

interface HostWindow {
  nodeloomHost?: Partial<HostServices>;
  nodeloomBeforeClose?: () => Promise<void>;
  nodeloomConfirmClose?: () => Promise<boolean>;
  nodeloomDroppedFile?: HostDrop;
}

/** The host's services when both are present, else null. */
export function getHostServices(win: object = globalThis): HostServices | null {
  const host = (win as HostWindow).nodeloomHost;
  if (!host || typeof host.chooseSavePath !== "function" || typeof host.writeTextToFile !== "function") return null;
  const { chooseSavePath, writeTextToFile } = host;
  return {
    chooseSavePath: (filters, start) => chooseSavePath.call(host, filters, start),
    writeTextToFile: (path, contents) => writeTextToFile.call(host, path, contents),
  };
}

/**
 * Registers what must finish before the window closes (pending storage writes). The host awaits
 * it for a bounded moment (about two seconds) when the user closes the window, then ends the
 * process whether or not it finished. A later call replaces the earlier handler.
 */
export function setBeforeCloseHandler(handler: () => Promise<void>, win: object = globalThis): void {
  (win as HostWindow).nodeloomBeforeClose = handler;
}

/**
 * Registers the question the host asks when the user closes the window, before the bounded wait:
 * false keeps the window open (the user chose to stay with unsaved maps). The host waits for the
 * answer without a time limit; a second close request while it waits closes anyway.
 */
export function setConfirmCloseHandler(handler: () => Promise<boolean>, win: object = globalThis): void {
  (win as HostWindow).nodeloomConfirmClose = handler;
}

/**
 * A file dropped on the window: its name, its contents (its text, or its bytes when it is not
 * UTF-8 text), its size in bytes, and an error text when the host could not read it ("" otherwise).
 * A file over the host's size limit comes without contents.
 */
export type DropHandler = (name: string, contents: string | Uint8Array, size: number, error: string) => void;

/**
 * What the host calls: as `DropHandler`, with `encoding` "text-at" or "bytes-at" when `text` is the
 * address on the page's own origin where the file's text or bytes wait to be fetched, once.
 */
export type HostDrop = (name: string, text: string, size: number, error: string, encoding?: string) => void;

/** Fetches what waits at an address of the page's own origin: its text, or its bytes. */
export type FetchContents = (address: string, asText: boolean) => Promise<string | Uint8Array>;

/**
 * Registers what happens to a file dropped on the window. The host takes every drop (the web view
 * would otherwise navigate to the file), reads the file within its size limit and calls this; the
 * page never reads the path itself.
 */
export function setDropHandler(handler: DropHandler, fetch: FetchContents, win: object = globalThis): void {
  (win as HostWindow).nodeloomDroppedFile = receiveDrops(handler, fetch);
}

/**
 * The host's call for a dropped file, handing `handler` the file's text or bytes. A file whose
 * contents cannot be fetched reaches it without contents and with the reason, as an unreadable one.
 */
export function receiveDrops(handler: DropHandler, fetch: FetchContents): HostDrop {
  return (name, text, size, error, encoding) => {
    if (encoding !== "text-at" && encoding !== "bytes-at") {
      handler(name, text, size, error);
      return;
    }
    fetch(text, encoding === "text-at").then(
      (contents) => handler(name, contents, size, ""),
      (failure: unknown) => handler(name, "", size, failure instanceof Error ? failure.message : String(failure)),
    );
  };
}

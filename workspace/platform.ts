// Everything the editor needs from the world outside it. The page passes the real pieces
// (ui/platform/browserPlatform.ts); tests pass stand-ins (`standInPlatform`). Nothing in the editor
// reaches the page, the host, the clock or storage except through one of these.
import type { TextMeasurer } from "../core/metrics";
import type { CanvasArea } from "../geometry/view";
import type { HostServices } from "./hostBridge";
import { createMemoryStorage, type KeyValueStorage } from "./storage";

/** One-shot timers and the clock. */
export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): number;
}

/** A file the user chose or dropped, read on demand. */
export interface ChosenFile {
  readonly name: string;
  /** The media type the platform reports ("" when unknown). */
  readonly type: string;
  /** Size in bytes. */
  readonly size: number;
  text(): Promise<string>;
  dataUrl(): Promise<string>;
  /** The raw bytes, where the platform can read them directly (binary imports such as XMind). */
  bytes?(): Promise<Uint8Array>;
}

export interface Platform {
  readonly storage: KeyValueStorage;
  /** The desktop host's two services, or null in a plain browser. */
  readonly host: HostServices | null;
  readonly timers: Timers;
  /** Runs the callback before the next painted frame. */
  nextFrame(callback: () => void): void;
  /** The canvas area in window pixels, or null while no canvas is shown. */
  canvasArea(): CanvasArea | null;
  /** Writes plain text to the system clipboard; may reject, which the editor ignores. */
  writeClipboardText(text: string): void | Promise<void>;
  /** Text widths in a CSS font; null where the platform cannot measure (the estimate is used). */
  readonly measurer: TextMeasurer | null;
  /**
   * Shows the file chooser for the given types ("image/*", ".nloom", …); null when cancelled.
   * The types are a filter for the dialog only: callers check what comes back.
   */
  chooseFile(accept: readonly string[]): Promise<ChosenFile | null>;
  /** The natural size of a picture, or null when it does not decode. */
  decodeImageSize(dataUrl: string): Promise<{ width: number; height: number } | null>;
  /**
   * Draws a picture at the given size onto a white raster and encodes it as a JPEG data URL of
   * the given quality (0–1); null when the picture does not decode or the raster fails.
   */
  encodeJpeg(dataUrl: string, width: number, height: number, quality: number): Promise<string | null>;
  /** Offers data as a download under the given file name. */
  download(name: string, data: string | Uint8Array, type: string): void;
  /** One English line on the console. */
  logError(line: string): void;
}

export interface StandInPlatform extends Platform {
  readonly storage: ReturnType<typeof createMemoryStorage>;
  /** Runs the frame callbacks queued so far. */
  flushFrames(): void;
  /** Moves the stand-in clock forward, running the timers that fall due in order. */
  advance(ms: number): void;
  readonly clipboardWrites: string[];
  readonly downloads: { name: string; data: string | Uint8Array; type: string }[];
  readonly errors: string[];
  /** The next answers of `chooseFile`, taken in order; null (cancel) once they run out. */
  readonly chosenFiles: (ChosenFile | null)[];
}

/**
 * A platform for tests: memory storage, frames that run when flushed, a clock that moves when
 * told, a fixed canvas area, and records of what went to the clipboard, downloads and console.
 */
export function standInPlatform(
  options: Partial<Omit<Platform, "storage">> & { area?: CanvasArea | null; records?: Record<string, string> } = {},
): StandInPlatform {
  const { area: givenArea, records, ...overrides } = options;
  const frames: (() => void)[] = [];
  let clock = 0;
  let nextHandle = 1;
  const timers = new Map<number, { at: number; callback: () => void }>();
  const area = givenArea === undefined ? { left: 0, top: 0, width: 1000, height: 600 } : givenArea;
  const platform: StandInPlatform = {
    storage: createMemoryStorage(records ?? {}),
    host: null,
    timers: {
      setTimeout(callback, ms) {
        const handle = nextHandle++;
        timers.set(handle, { at: clock + Math.max(0, ms), callback });
        return handle;
      },
      clearTimeout: (handle) => void timers.delete(handle as number),
      now: () => clock,
    },
    nextFrame: (callback) => void frames.push(callback),
    canvasArea: () => area,
    writeClipboardText(text) {
      platform.clipboardWrites.push(text);
    },
    measurer: null,
    async chooseFile() {
      return platform.chosenFiles.shift() ?? null;
    },
    decodeImageSize: async () => null,
    encodeJpeg: async (_dataUrl, width, height, quality) => `data:image/jpeg;stand-in,${width}x${height}@${quality}`,
    download(name, data, type) {
      platform.downloads.push({ name, data, type });
    },
    logError(line) {
      platform.errors.push(line);
    },
    flushFrames: () => frames.splice(0).forEach((callback) => callback()),
    advance(ms) {
      const until = clock + ms;
      for (;;) {
        let due: [number, { at: number; callback: () => void }] | null = null;
        for (const entry of timers) if (entry[1].at <= until && (!due || entry[1].at < due[1].at)) due = entry;
        if (!due) break;
        timers.delete(due[0]);
        clock = due[1].at;
        due[1].callback();
      }
      clock = until;
    },
    clipboardWrites: [],
    downloads: [],
    errors: [],
    chosenFiles: [],
    ...overrides,
  };
  return platform;
}

// The real platform of the page: IndexedDB storage, the desktop host when present, the window's
// timers and frames, the system clipboard, canvas text measurement, a file chooser on a hidden
// file input, downloads through a link.
import { getHostServices, type FetchContents } from "../../workspace/hostBridge";
import type { ChosenFile, ImageType, Platform } from "../../workspace/platform";
import type { KeyValueStorage } from "../../workspace/storage";
import { canvasTextMeasurer } from "./canvasTextMeasurer";
import { parseXmlInPage } from "./domXml";

function chosenFile(file: File): ChosenFile {
  return {
    name: file.name,
    type: file.type,
    size: file.size,
    text: () => file.text(),
    bytes: async () => new Uint8Array(await file.arrayBuffer()),
    dataUrl: () =>
      new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(reader.error ?? new Error("read failed"));
        reader.readAsDataURL(file);
      }),
  };
}

/** A dropped file's contents from where the host keeps them for the page, on the page's own origin. */
export const fetchDroppedContents: FetchContents = async (address, asText) => {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
  return asText ? response.text() : new Uint8Array(await response.arrayBuffer());
};

/**
 * Opens a chooser on a fresh hidden file input. It must be called within the user's gesture: the
 * web view opens a chooser only shortly after one. A chooser closed without a choice resolves null
 * (the input's cancel event where the engine has it; otherwise the promise stays pending, which
 * holds nothing but the closure).
 */
function chooseFile(accept: readonly string[]): Promise<ChosenFile | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept.join(",");
    input.style.display = "none";
    const done = (file: File | null) => {
      input.remove();
      resolve(file ? chosenFile(file) : null);
    };
    input.addEventListener("change", () => done(input.files?.[0] ?? null), { once: true });
    input.addEventListener("cancel", () => done(null), { once: true });
    document.body.append(input);
    input.click();
  });
}

function decodeImageSize(dataUrl: string): Promise<{ width: number; height: number } | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve(image.naturalWidth > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null);
    image.onerror = () => resolve(null);
    image.src = dataUrl;
  });
}

/**
 * Re-encodes a picture as JPEG at the given size. JPEG has no transparency: the raster is filled
 * white first, so a transparent PNG comes out on white rather than on black.
 */
function encodeJpeg(dataUrl: string, width: number, height: number, quality: number): Promise<string | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext("2d");
        if (!context) return resolve(null);
        context.fillStyle = "#ffffff";
        context.fillRect(0, 0, width, height);
        context.drawImage(image, 0, 0, width, height);
        const out = canvas.toDataURL("image/jpeg", quality);
        // A raster the engine refused comes back as the empty "data:," rather than an error.
        resolve(out.startsWith("data:image/jpeg") ? out : null);
      } catch {
        resolve(null);
      }
    };
    image.onerror = () => resolve(null);
    image.src = dataUrl;
  });
}

function startDownload(name: string, data: string | Uint8Array, type: string): void {
  const blob = new Blob([data as BlobPart], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the data by the time a minute has passed.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/**
 * Draws the SVG into a canvas of exactly the asked size over an opaque background and encodes it.
 * The drawing is stretched to the raster's whole pixels, so the last column and row, which a
 * fractional size would leave half covered, get the map's own background rather than a grey or
 * black edge once encoded as JPEG.
 */
function renderImage(svg: string, width: number, height: number, type: ImageType, quality: number, background: string): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(url);
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext("2d");
      if (!context) {
        reject(new Error("Failed to create rendering context"));
        return;
      }
      context.fillStyle = background;
      context.fillRect(0, 0, width, height);
      context.drawImage(image, 0, 0, width, height);
      canvas.toBlob(
        (blob) => {
          if (!blob) reject(new Error("Failed to generate image blob"));
          else blob.arrayBuffer().then((buffer) => resolve(new Uint8Array(buffer)), reject);
          // Let the engine give the raster's memory back at once.
          canvas.width = canvas.height = 0;
        },
        type,
        quality,
      );
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error("Failed to load generated SVG"));
    };
    image.src = url;
  });
}

/**
 * Downloads one after another. In the web view a download starts as a navigation to the link,
 * and a second link clicked before the first navigation became a download cancels it: two
 * exports in a row would leave only the second file. Each link therefore waits a moment after the
 * one before it.
 */
function downloadQueue(): Platform["download"] {
  const GAP_MS = 400;
  let nextFree = 0;
  return (name, data, type) => {
    const now = Date.now();
    const at = Math.max(now, nextFree);
    nextFree = at + GAP_MS;
    if (at === now) startDownload(name, data, type);
    else setTimeout(() => startDownload(name, data, type), at - now);
  };
}

/**
 * Whether the page runs in JavaScriptCore, WebKit's engine, as in the program's own window (its
 * user agent names WebKit and no Chromium), rather than V8 as in Chromium.
 */
export function runsInJavaScriptCore(): boolean {
  const agent = navigator.userAgent;
  return /AppleWebKit\//.test(agent) && !/(Chrome|Chromium|HeadlessChrome)\//.test(agent);
}

export function browserPlatform(storage: KeyValueStorage): Platform {
  const download = downloadQueue();
  return {
    storage,
    host: getHostServices(),
    timers: {
      setTimeout: (callback, ms) => window.setTimeout(callback, ms),
      clearTimeout: (handle) => window.clearTimeout(handle as number),
      now: () => Date.now(),
    },
    nextFrame: (callback) => void requestAnimationFrame(() => callback()),
    canvasArea() {
      const area = document.querySelector(".canvas-area");
      if (!area) return null;
      const rect = area.getBoundingClientRect();
      return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
    },
    writeClipboardText: (text) => navigator.clipboard.writeText(text),
    measurer: canvasTextMeasurer(),
    chooseFile,
    decodeImageSize,
    encodeJpeg,
    download,
    renderImage,
    logError: (line) => console.error(line),
    parseXml: parseXmlInPage,
  };
}

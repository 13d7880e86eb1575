// The text exports as the download service takes them: text, suggested file name, media type.
import { exportFileName } from "./fileNames";
import type { MapDocument } from "./model";
import { writeNativeDocument } from "./nativeFormat";
import { markdownText, opmlText, outlineText } from "./textFormats";

export type TextExportFormat = "json" | "markdown" | "outline" | "opml";

/** A file ready to be offered as a download. */
export interface ExportFile {
  text: string;
  fileName: string;
  mediaType: string;
}

const FORMATS: Record<TextExportFormat, { extension: string; mediaType: string; write: (doc: MapDocument) => string }> = {
  json: { extension: ".json", mediaType: "application/json", write: writeNativeDocument },
  markdown: { extension: ".md", mediaType: "text/markdown", write: markdownText },
  outline: { extension: ".txt", mediaType: "text/plain", write: outlineText },
  opml: { extension: ".opml", mediaType: "text/x-opml", write: opmlText },
};

/**
 * The export of `doc` in `format`, its `fileName` unchanged. Throws Error("Invalid mind map") for
 * OPML without a root topic; the other formats never fail.
 */
export function exportFile(doc: MapDocument, format: TextExportFormat): ExportFile {
  const { extension, mediaType, write } = FORMATS[format];
  return { text: write(doc), fileName: exportFileName(doc, extension), mediaType };
}

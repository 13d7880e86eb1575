// Why an import was refused, and the limits that keep a hostile file from taking the editor down.

/** The largest file an import reads, the same bound as opening a native file. */
export const MAX_IMPORT_BYTES = 64 * 1024 * 1024;
/** Topics nested deeper than this are refused: no real map comes near, and walks stay short. */
export const MAX_IMPORT_DEPTH = 10_000;

/**
 * The refusal of an import, naming the file: `Cannot import "plan.mm": the file is not
 * well-formed XML (…)`. Every importer throws this and nothing else, so a caller can tell a
 * refused file from a fault of the program.
 */
export class ImportError extends Error {
  constructor(
    readonly fileName: string,
    readonly reason: string,
  ) {
    super(`Cannot import ${JSON.stringify(fileName)}: ${reason}`);
    this.name = "ImportError";
  }
}

/** The first line of an error's message, cut to a length a log line can carry. */
export function shortMessage(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  const line = text.split("\n")[0].trim();
  return line.length > 160 ? line.slice(0, 157) + "..." : line;
}

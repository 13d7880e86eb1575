import { readFileSync } from "node:fs";
import { brotliDecompressSync } from "node:zlib";

/**
 * The asset store linked into an executable, read back as path -> decompressed body. The bodies
 * come from the store's generated source, and each one's compressed bytes must be found verbatim
 * in the executable, so what is answered is what the executable carries.
 */
export function packedStore(executable: string, generatedSource: string): Map<string, Buffer> {
  const binary = readFileSync(executable);
  const source = readFileSync(generatedSource, "latin1");
  const store = new Map<string, Buffer>();
  const body = /^\/\/ (\S+): (\d+) bytes, (\d+) compressed\nconst char body\d+\[\] =((?:\s*"[^"]*")+);/gm;
  for (const [, path, size, packedSize, literal] of source.matchAll(body)) {
    const packed = Buffer.from(
      [...literal.matchAll(/"([^"]*)"/g)].flatMap(([, text]) => [...text.matchAll(/\\([0-7]{3})/g)].map(([, octal]) => parseInt(octal, 8))),
    );
    if (packed.length !== Number(packedSize)) throw new Error(`${path}: read ${packed.length} of ${packedSize} compressed bytes`);
    if (binary.indexOf(packed) < 0) throw new Error(`${path}: its compressed body is not in ${executable}`);
    const plain = brotliDecompressSync(packed);
    if (plain.length !== Number(size)) throw new Error(`${path}: ${plain.length} bytes, expected ${size}`);
    store.set(path, plain);
  }
  if (!store.has("/index.html")) throw new Error(`no page skeleton in ${generatedSource}`);
  return store;
}

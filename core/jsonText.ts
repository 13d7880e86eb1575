// JSON texts held at one byte per character. Engines store a string whose characters all fit in a
// byte at one byte per character and any other at two; WebKit's engine also keeps every string
// that JSON.parse takes out of a two-byte text at two bytes, whatever it holds. A map file with a
// few Japanese titles would so hold every id, title and colour of its topics at twice the memory
// (about 70 MB more at 50,000 topics). Writing every character past ASCII as an escape first,
// which JSON.parse reads back as the same character, keeps the text and what is parsed out of it
// at one byte per character, except the strings that hold characters past U+00FF.

const NON_ASCII = /[^\u0000-\u007f]/;
const HEX = Array.from("0123456789abcdef", (digit) => digit.charCodeAt(0));
/** Characters converted per pass; a pass writes at most six bytes per character. */
const CHUNK = 8192;
const scratch = new Uint8Array(CHUNK * 6);

interface Decoder {
  decode(bytes: Uint8Array): string;
}
// The platform's UTF-8 decoder turns a pass's ASCII bytes into a one-byte string many times faster
// than String.fromCharCode in WebKit (30 million characters: about 0.1–0.4 s against 0.7 s).
// Where there is none, fromCharCode does the same.
const DecoderClass = (globalThis as { TextDecoder?: new () => Decoder }).TextDecoder;
const decoder: Decoder | null = DecoderClass ? new DecoderClass() : null;

/**
 * `text` with every character past ASCII written as a JSON escape ("\\u4f01"), held at one byte
 * per character. Only for JSON texts, whose characters past ASCII stand inside strings: JSON.parse
 * then reads the result as it reads `text`. A text that is all ASCII comes back as it is, so a
 * second call costs one search.
 */
export function narrowJson(text: string): string {
  if (!NON_ASCII.test(text)) return text;
  const pieces: string[] = [];
  // Built from character codes, never from slices of `text`, which would keep two bytes per character.
  for (let from = 0; from < text.length; from += CHUNK) {
    const to = Math.min(text.length, from + CHUNK);
    let at = 0;
    for (let i = from; i < to; i++) {
      const code = text.charCodeAt(i);
      if (code < 0x80) {
        scratch[at++] = code;
        continue;
      }
      scratch[at++] = 0x5c; // "\"
      scratch[at++] = 0x75; // "u"
      scratch[at++] = HEX[code >> 12];
      scratch[at++] = HEX[(code >> 8) & 0xf];
      scratch[at++] = HEX[(code >> 4) & 0xf];
      scratch[at++] = HEX[code & 0xf];
    }
    const bytes = scratch.subarray(0, at);
    pieces.push(decoder ? decoder.decode(bytes) : String.fromCharCode.apply(null, bytes as unknown as number[]));
  }
  return pieces.length === 1 ? pieces[0] : pieces.join("");
}

// Typed arrays kept from one use to the next. On this machine a fresh typed array costs some
// thirty times what refilling a kept one does (the pages of a new buffer are zeroed and mapped on
// first touch), and layout and the cull index fill arrays as long as the map after every edit.

/**
 * Named arrays handed out at the length asked for, their contents whatever the last user left.
 * `generation` is for users that keep answers in the arrays: they count their fills with it, so
 * that an answer can tell its arrays have been filled again since.
 */
export class Buffers {
  generation = 0;
  private readonly floats = new Map<string, Float64Array>();
  private readonly ints = new Map<string, Int32Array>();

  /** `length` numbers of the kept array `name` (contents left from the last build). */
  float(name: string, length: number): Float64Array {
    let array = this.floats.get(name);
    if (!array || array.length < length) this.floats.set(name, (array = new Float64Array(Math.ceil(length * 1.25) + 16)));
    return array.subarray(0, length);
  }

  /** `float`, but an array that has to grow keeps its contents. */
  floatKept(name: string, length: number): Float64Array {
    const array = this.floats.get(name);
    if (!array || array.length >= length) return this.float(name, length);
    const grown = new Float64Array(Math.ceil(length * 1.25) + 16);
    grown.set(array);
    this.floats.set(name, grown);
    return grown.subarray(0, length);
  }

  /** `int`, but an array that has to grow keeps its contents. */
  intKept(name: string, length: number): Int32Array {
    const array = this.ints.get(name);
    if (!array || array.length >= length) return this.int(name, length);
    const grown = new Int32Array(Math.ceil(length * 1.25) + 16);
    grown.set(array);
    this.ints.set(name, grown);
    return grown.subarray(0, length);
  }

  int(name: string, length: number): Int32Array {
    let array = this.ints.get(name);
    if (!array || array.length < length) this.ints.set(name, (array = new Int32Array(Math.ceil(length * 1.25) + 16)));
    return array.subarray(0, length);
  }
}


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
    return take(this.floats, Float64Array, name, length, false);
  }

  int(name: string, length: number): Int32Array {
    return take(this.ints, Int32Array, name, length, false);
  }

  /** `float`, but an array that has to grow keeps its contents. */
  floatKept(name: string, length: number): Float64Array {
    return take(this.floats, Float64Array, name, length, true);
  }

  /** `int`, but an array that has to grow keeps its contents. */
  intKept(name: string, length: number): Int32Array {
    return take(this.ints, Int32Array, name, length, true);
  }
}

/** The first `length` items of the kept array `name`, grown by a quarter when too short. */
function take<A extends Float64Array | Int32Array>(
  arrays: Map<string, A>,
  Kind: new (length: number) => A,
  name: string,
  length: number,
  keep: boolean,
): A {
  let array = arrays.get(name);
  if (!array || array.length < length) {
    const grown = new Kind(Math.ceil(length * 1.25) + 16);
    if (keep && array) grown.set(array);
    arrays.set(name, (array = grown));
  }
  return array.subarray(0, length) as A;
}

// A timer that waits for changes to settle, but never longer than a maximum: each `schedule()`
// postpones the firing by `delay`, yet a run of changes that never pauses still fires `maxWait`
// after the first of them. Continuous editing is thus saved and backed up, and a burst of changes
// (a drag, typing) costs one firing instead of one per change.
import type { Timers } from "./platform";

export interface Debounced {
  /** A change happened: fire after `delay` without another one, or `maxWait` after the first. */
  schedule(): void;
  cancel(): void;
  /** True while a firing is scheduled. */
  readonly pending: boolean;
}

export function createDebounced(timers: Timers, delay: number, maxWait: number, fire: () => void): Debounced {
  let handle: unknown = null;
  let firstAt = 0;
  const run = () => {
    handle = null;
    fire();
  };
  return {
    schedule() {
      const now = timers.now();
      if (handle === null) firstAt = now;
      else timers.clearTimeout(handle);
      const wait = Math.max(0, Math.min(delay, firstAt + maxWait - now));
      handle = timers.setTimeout(run, wait);
    },
    cancel() {
      if (handle !== null) timers.clearTimeout(handle);
      handle = null;
    },
    get pending() {
      return handle !== null;
    },
  };
}

/** A positive number of seconds from a setting; 0, negative or not a number means the default. */
export function intervalSeconds(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

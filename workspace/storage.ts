// The editor's local key-value storage: text records under fixed keys, read into memory once at
// start and written back in order. Nothing else in the interface touches IndexedDB or
// localStorage.
//
//   const storage = new QueuedStorage(backend, records);   // the page opens IndexedDB (ui/platform)
//   storage.getItem(settingsKey)               // synchronous, from memory; null when absent
//   await storage.setItem(key, text)           // true once stored, false when the write failed
//   await storage.removeItem(key)              // true once removed, false when it failed
//   await storage.whenIdle()                   // every write issued so far has finished
//
// Reads answer the latest value handed to setItem/removeItem at once, even while its write is
// still on its way. A write that fails leaves the record as the storage holds it, so a later read
// never shows a text that did not reach the storage.
//
// Writes go out one at a time in the order they were issued, backups in a lane of their own so
// the session never waits behind them. A write still waiting behind
// another one is dropped when a newer write to the same key arrives; its caller gets the newer
// write's outcome. A drag that rewrites a large session record on every pointer move thus costs
// at most one write in flight and one waiting, not a growing queue.
//
// createMemoryStorage() is a stand-in with the same behaviour for tests; it can simulate a full
// store (a quota on the characters of keys and values) and failing writes.

/**
 * A record's text, whole or as parts to be joined. Parts let a backend store again only what
 * changed: a session record whose parked tabs' texts are the same strings as last time.
 */
export type RecordText = string | readonly string[];

/** The whole text of a record given as parts. */
export const joinText = (text: RecordText): string => (typeof text === "string" ? text : text.join(""));

export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, text: RecordText): Promise<boolean>;
  removeItem(key: string): Promise<boolean>;
  /** Resolves when every write issued so far has finished (successfully or not). */
  whenIdle(): Promise<void>;
}

export const settingsKey = "nodeloom_settings";
export const sessionKey = "nodeloom_workspace_session_v1";
export const backupKeyPrefix = "nodeloom_backups_v1:";

/** Where records actually go. `write` with a null text removes the record; it rejects on failure. */
export interface RecordBackend {
  write(key: string, text: RecordText | null): Promise<void>;
}

interface PendingWrite {
  key: string;
  text: RecordText | null;
  settle: ((ok: boolean) => void)[];
}

/**
 * Backups go in a lane of their own: a large backup list being written never holds up the
 * session record or the settings, which have the other lane. Within a lane, writes go out one at
 * a time in order.
 */
const laneOf = (key: string): number => (key.startsWith(backupKeyPrefix) ? 1 : 0);

interface Lane {
  waiting: PendingWrite[];
  inFlight: PendingWrite | null;
}

export class QueuedStorage implements KeyValueStorage {
  private readonly cache: Map<string, RecordText>;
  /** What the backend is known to hold, for undoing a failed write in the cache. */
  private readonly stored: Map<string, RecordText>;
  private readonly lanes: Lane[] = [
    { waiting: [], inFlight: null },
    { waiting: [], inFlight: null },
  ];
  private idleWaiters: (() => void)[] = [];

  constructor(
    private readonly backend: RecordBackend,
    records: Iterable<[string, string]>,
  ) {
    this.stored = new Map(records);
    this.cache = new Map(this.stored);
  }

  getItem(key: string): string | null {
    const text = this.cache.get(key);
    if (text === undefined) return null;
    if (typeof text === "string") return text;
    // Joined once, on the first read; writes keep their parts.
    const joined = joinText(text);
    this.cache.set(key, joined);
    return joined;
  }

  setItem(key: string, text: RecordText): Promise<boolean> {
    this.cache.set(key, text);
    return this.enqueue(key, text);
  }

  removeItem(key: string): Promise<boolean> {
    this.cache.delete(key);
    return this.enqueue(key, null);
  }

  whenIdle(): Promise<void> {
    if (this.idle()) return Promise.resolve();
    return new Promise((resolve) => this.idleWaiters.push(resolve));
  }

  private idle(): boolean {
    return this.lanes.every((lane) => !lane.inFlight && lane.waiting.length === 0);
  }

  private enqueue(key: string, text: RecordText | null): Promise<boolean> {
    return new Promise((resolve) => {
      const lane = this.lanes[laneOf(key)];
      const settle: ((ok: boolean) => void)[] = [resolve];
      const superseded = lane.waiting.findIndex((w) => w.key === key);
      if (superseded >= 0) settle.unshift(...lane.waiting.splice(superseded, 1)[0].settle);
      lane.waiting.push({ key, text, settle });
      this.pump(lane);
    });
  }

  private pump(lane: Lane): void {
    if (lane.inFlight) return;
    const next = lane.waiting.shift();
    if (!next) {
      if (!this.idle()) return;
      const waiters = this.idleWaiters;
      this.idleWaiters = [];
      for (const resolve of waiters) resolve();
      return;
    }
    lane.inFlight = next;
    let done: Promise<void>;
    try {
      done = this.backend.write(next.key, next.text);
    } catch (error) {
      done = Promise.reject(error);
    }
    done.then(
      () => this.finish(lane, next, true),
      () => this.finish(lane, next, false),
    );
  }

  private finish(lane: Lane, write: PendingWrite, ok: boolean): void {
    if (ok) {
      if (write.text === null) this.stored.delete(write.key);
      else this.stored.set(write.key, write.text);
    } else if (!lane.waiting.some((w) => w.key === write.key)) {
      const kept = this.stored.get(write.key);
      if (kept === undefined) this.cache.delete(write.key);
      else this.cache.set(write.key, kept);
    }
    lane.inFlight = null;
    for (const settle of write.settle) settle(ok);
    this.pump(lane);
  }
}

export interface MemoryStorageOptions {
  /** Largest total of key and text characters the store accepts; a write beyond it fails. */
  quota?: number;
}

export interface MemoryStorage extends KeyValueStorage {
  /** While true, every write fails as on a storage that has become unavailable. */
  failWrites: boolean;
  /** The records the simulated backend holds, as a later start would read them. */
  snapshot(): Record<string, string>;
}

/** An in-memory storage for tests, with the same queueing and failure behaviour as the real one. */
export function createMemoryStorage(initial: Record<string, string> = {}, options: MemoryStorageOptions = {}): MemoryStorage {
  const records = new Map(Object.entries(initial));
  const size = () => [...records].reduce((sum, [k, v]) => sum + k.length + v.length, 0);
  const control = { failWrites: false };
  const backend: RecordBackend = {
    async write(key, given) {
      await Promise.resolve();
      if (control.failWrites) throw new Error("storage unavailable");
      if (given === null) {
        records.delete(key);
        return;
      }
      const text = joinText(given);
      const grows = key.length + text.length - (records.has(key) ? key.length + records.get(key)!.length : 0);
      if (options.quota !== undefined && size() + grows > options.quota) throw new Error("storage full");
      records.set(key, text);
    },
  };
  const storage = new QueuedStorage(backend, records) as QueuedStorage & MemoryStorage;
  Object.defineProperty(storage, "failWrites", {
    get: () => control.failWrites,
    set: (value: boolean) => (control.failWrites = value),
  });
  storage.snapshot = () => Object.fromEntries(records);
  return storage;
}

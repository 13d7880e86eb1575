// The page's IndexedDB database behind the editor's key-value storage: one database "nodeloom"
// with two object stores, "records" (settings, session) and "backups" (the backup lists), read
// into memory once at start, before the first render. Writes to different object stores do not
// wait for each other, so the session record never waits behind a large backup list.
//
//   const storage = await openStorage();       // never rejects
//
// Opening also registers the before-close handler of the host bridge, which the desktop host
// awaits (for a bounded time) before it closes the window, so writes already issued are not lost.
import { setBeforeCloseHandler } from "../../workspace/hostBridge";
import { backupKeyPrefix, QueuedStorage, type KeyValueStorage, type RecordBackend } from "../../workspace/storage";
import { assembleRecords, INLINE_CHARS, isPieceKey, piecesMarker, planWrite, segmentsOf, type StoredPart } from "./recordPieces";

export interface OpenStorageOptions {
  /** The IndexedDB factory; the page's own by default. */
  indexedDB?: IDBFactory;
  databaseName?: string;
}

const defaultDatabaseName = "nodeloom";
const storeName = "records";
const backupStoreName = "backups";
const storeFor = (key: string) => (key.startsWith(backupKeyPrefix) ? backupStoreName : storeName);

function requestResult<T>(request: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function openDatabase(factory: IDBFactory, name: string): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(name, 2);
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(storeName)) db.createObjectStore(storeName);
      if (db.objectStoreNames.contains(backupStoreName)) return;
      const backups = db.createObjectStore(backupStoreName);
      // Backup lists written before the stores were split move to their own store.
      const records = request.transaction!.objectStore(storeName);
      const range = IDBKeyRange.bound(backupKeyPrefix, backupKeyPrefix + "\uffff");
      records.openCursor(range).onsuccess = (event) => {
        const cursor = (event.target as IDBRequest<IDBCursorWithValue | null>).result;
        if (!cursor) return;
        backups.put(cursor.value, cursor.key);
        cursor.delete();
        cursor.continue();
      };
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error("database blocked by another connection"));
  });
}

async function readAll(db: IDBDatabase): Promise<{ records: [string, string][]; pieces: Map<string, StoredPart[]> }> {
  const transaction = db.transaction([storeName, backupStoreName], "readonly");
  // Every request is issued at once: the transaction ends when none is left pending.
  const reads = [storeName, backupStoreName].map((name) => {
    const store = transaction.objectStore(name);
    return Promise.all([requestResult(store.getAllKeys()), requestResult(store.getAll())]).then(([keys, values]) => ({ name, keys, values }));
  });
  const stored = new Map<string, string>();
  for (const { name, keys, values } of await Promise.all(reads)) {
    keys.forEach((key, i) => {
      if (typeof key === "string" && typeof values[i] === "string" && storeFor(key) === name) stored.set(key, values[i]);
    });
  }
  const { records, orphans } = assembleRecords(stored);
  // What a record's marker names now; the texts are not known again, so a first write after a
  // start stores its parts anew and drops these.
  const pieces = new Map<string, StoredPart[]>();
  for (const [key, text] of stored) {
    const segments = isPieceKey(key) ? null : segmentsOf(text);
    if (segments) pieces.set(key, segments.filter((s) => typeof s !== "string").map((keys) => ({ text: "", keys: keys as string[] })));
  }
  if (orphans.length > 0) {
    const cleanup = db.transaction([storeName, backupStoreName], "readwrite");
    for (const key of orphans) cleanup.objectStore(storeFor(key)).delete(key);
  }
  return { records, pieces };
}

/** Runs one read-write transaction on a store; resolves when it has committed. */
function transact(db: IDBDatabase, name: string, work: (store: IDBObjectStore) => void): Promise<void> {
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(name, "readwrite");
    work(transaction.objectStore(name));
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error ?? new Error("write aborted"));
  });
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Writes records; a text given as parts, or a long one, goes in pieces (recordPieces.ts). `pieces`
 * holds, per record, the long parts its stored marker names, so the next write can keep the ones
 * that did not change and drop the others.
 */
function indexedDbBackend(db: IDBDatabase, pieces: Map<string, StoredPart[]>): RecordBackend {
  let generation = 0;
  return {
    async write(key, text) {
      const name = storeFor(key);
      const previous = pieces.get(key) ?? [];
      if (text === null || (typeof text === "string" && text.length <= INLINE_CHARS)) {
        await transact(db, name, (store) => {
          if (text === null) store.delete(key);
          else store.put(text, key);
          for (const old of previous) old.keys.forEach((k) => store.delete(k));
        });
        pieces.delete(key);
        return;
      }
      const gen = `${Date.now().toString(36)}.${(generation++).toString(36)}`;
      const plan = planWrite(key, typeof text === "string" ? [text] : text, previous, gen);
      try {
        // Each piece in a task of its own, after the planning's task too.
        for (const [pieceKey, piece] of plan.writes) {
          await nextTask();
          await transact(db, name, (store) => store.put(piece, pieceKey));
        }
        await transact(db, name, (store) => {
          store.put(piecesMarker(plan.segments), key);
          for (const old of plan.dropped) store.delete(old);
        });
      } catch (error) {
        // The record still names its earlier pieces; this write's new pieces are of no use.
        void transact(db, name, (store) => plan.writes.forEach(([k]) => store.delete(k))).catch(() => undefined);
        throw error;
      }
      pieces.set(key, plan.kept);
    },
  };
}

const unavailable: RecordBackend = {
  write: () => Promise.reject(new Error("storage unavailable")),
};

/**
 * Opens the editor's database and reads every record into memory. When the database cannot be
 * opened or read, the editor still starts: it sees no records and every write reports failure.
 */
export async function openStorage(options: OpenStorageOptions = {}): Promise<KeyValueStorage> {
  try {
    const factory = options.indexedDB ?? globalThis.indexedDB;
    const db = await openDatabase(factory, options.databaseName ?? defaultDatabaseName);
    // Another page opening a newer version must not hang on us; our writes then fail.
    db.onversionchange = () => db.close();
    const { records, pieces } = await readAll(db);
    return letCloseWait(new QueuedStorage(indexedDbBackend(db, pieces), records));
  } catch {
    return letCloseWait(new QueuedStorage(unavailable, []));
  }
}

/** Closing the window waits (a bounded moment) until the writes already issued have reached the database. */
function letCloseWait(storage: KeyValueStorage): KeyValueStorage {
  setBeforeCloseHandler(() => storage.whenIdle());
  return storage;
}

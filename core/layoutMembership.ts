// Which topics an edit takes out of the laid-out tree and which it brings in, found from the
// changed topics alone. The full run gathers the tree from the root and checks every listing on the
// way; here only the listings an edit can have touched are read again (those of changed topics,
// those naming changed topics, and those of topics joining the tree), which is enough: every other
// listing is the one the previous run checked. Anything the full run would take for a broken tree
// answers null, and the caller lays the map out in full.
import { topicIn } from "./access";
import { hasRepeats } from "./layout";
import { slotOf, type LayoutCache } from "./layoutCache";
import type { MapNode } from "./model";

const NONE: readonly unknown[] = [];
const MISSING = 0;
const BROKEN = 1;
const CHILD = 2;

/** How the set of placed topics changes. */
export interface TreeChange {
  /** Topics the old tree placed and the new one does not. */
  readonly leaving: ReadonlySet<string>;
  /** Topics the new tree places and the old one did not. */
  readonly entering: readonly string[];
  /** Placed topics whose child lists were read again. */
  readonly examined: readonly string[];
  /** Child ids under placed topics that name no topic, with the topic listing each. */
  readonly missing: readonly [string, string][];
}

/**
 * One scan of the topics an edit changed; `before` is the record the cache describes, `nodes`
 * the new one. The cache must not change while the scan runs: a slot means "placed by the old tree".
 */
export class TreeScan {
  /** Whether each topic is placed in the new tree, as far as asked. */
  private readonly placedMemo = new Map<string, boolean>();
  private readonly rootId: string;

  constructor(
    private readonly cache: LayoutCache,
    private readonly before: Record<string, MapNode>,
    private readonly nodes: Record<string, MapNode>,
    private readonly changed: ReadonlySet<string>,
  ) {
    this.rootId = cache.rootId;
  }

  scan(): TreeChange | null {
    const { cache, changed, nodes, before } = this;

    // Topics that leave the tree: changed topics no longer reached, and the children that
    // changed topics no longer reach, each with what lies below it.
    const leaving = new Set<string>();
    for (const id of changed) {
      if (!this.hasSlot(id)) continue;
      if (!this.placed(id)) this.leave(id, leaving);
      else for (const child of this.oldChildren(id)) if (!this.placed(child)) this.leave(child, leaving);
    }

    // Lists to read again: those of changed topics in the tree, and of the topics that list a
    // changed one that used to name no topic. Every child they name that the old tree did not
    // place joins it, and its own list is read in turn.
    const examined: string[] = [];
    const queued = new Set<string>();
    const queue = (id: string) => {
      if (!queued.has(id)) {
        queued.add(id);
        examined.push(id);
      }
    };
    const missing: [string, string][] = []; // child id, lister
    for (const id of changed) {
      const node = topicIn(nodes, id);
      if (node !== undefined && this.placed(id)) queue(id);
      if (id === this.rootId) continue;
      if (this.hasSlot(id)) {
        // Its old parent lists it still, unless that parent changed too (then it is read again).
        const parentId = before[id].parentId as string;
        if (changed.has(parentId) || !this.placed(parentId)) continue;
        const state = this.childState(parentId, id);
        if (state === BROKEN) return null;
        // Removed, it becomes a child that names no topic; its parent is marked as it leaves.
        if (state === MISSING) missing.push([id, parentId]);
      } else if (node !== undefined) {
        for (const listerId of cache.missing.get(id) ?? NONE) {
          if (changed.has(listerId as string) || !this.placed(listerId as string)) continue;
          const lister = nodes[listerId as string];
          if (!lister.isCollapsed && Array.isArray(lister.childIds) && lister.childIds.includes(id)) queue(listerId as string);
        }
      }
    }
    const entering: string[] = [];
    for (let k = 0; k < examined.length; k++) {
      const id = examined[k];
      const listed = childList(nodes, id);
      if (listed.length > 1 && hasRepeats(listed)) return null;
      for (const childId of listed) {
        const state = this.childState(id, childId);
        if (state === BROKEN) return null;
        if (state === MISSING) {
          missing.push([childId as string, id]);
        } else if (!this.hasSlot(childId as string)) {
          entering.push(childId as string);
          queue(childId as string);
        } else if (leaving.has(childId as string)) {
          return null; // cannot happen in a sound tree; better safe than wrong
        }
      }
    }

    // Every changed topic the new tree places but the old one did not must have been found under
    // its parent above; one that was not means the notes of missing children fell short.
    const joining = new Set(entering);
    for (const id of changed) if (!this.hasSlot(id) && !joining.has(id) && this.placed(id)) return null;
    return { leaving, entering, examined, missing };
  }

  private hasSlot(id: string): boolean {
    return slotOf(this.cache, id) !== undefined;
  }

  /** Whether the new tree places `start`: every parent up to the root lists its child and is expanded. */
  private placed(start: string): boolean {
    const { placedMemo: memo, changed, nodes } = this;
    const chain: string[] = [];
    let id = start;
    let answer: boolean;
    for (;;) {
      const known = memo.get(id);
      if (known !== undefined) {
        answer = known;
        break;
      }
      if (id === this.rootId) {
        answer = true;
        break;
      }
      const node = topicIn(nodes, id);
      const parentId = node?.parentId as unknown;
      if (typeof parentId !== "string" || parentId === "") {
        answer = false;
        break;
      }
      // An edge between two unchanged topics is what it was: one the old tree placed still holds;
      // one from a placed parent to a child the old tree left out still fails.
      const unchanged = !changed.has(id) && !changed.has(parentId);
      if (!(unchanged && this.hasSlot(id))) {
        if ((unchanged && this.hasSlot(parentId)) || !this.lists(parentId, id)) {
          answer = false;
          break;
        }
      }
      memo.set(id, false); // a cycle of parents comes back here and is not placed
      chain.push(id);
      id = parentId;
    }
    memo.set(id, answer);
    for (const c of chain) memo.set(c, answer);
    return answer;
  }

  /** Whether `parentId` names an expanded topic that lists `id`. */
  private lists(parentId: string, id: string): boolean {
    const parent = topicIn(this.nodes, parentId);
    if (parent === undefined || parent.isCollapsed) return false;
    const listed = parent.childIds as unknown;
    return Array.isArray(listed) && listed.includes(id);
  }

  /** Where the full run's gather would put `childId` listed under the placed topic `parentId`. */
  private childState(parentId: string, childId: unknown): typeof MISSING | typeof BROKEN | typeof CHILD {
    if (typeof childId !== "string") return BROKEN;
    const child = (this.nodes as unknown as Record<string, unknown>)[childId] as MapNode | undefined;
    if (child === undefined) return MISSING;
    if (typeof child !== "object" || child === null || child.parentId !== parentId || childId === this.rootId) return BROKEN;
    return CHILD;
  }

  /** The children the old tree placed under `id`. */
  private oldChildren(id: string): string[] {
    const out: string[] = [];
    for (const childId of childrenOf(this.before[id])) {
      if (typeof childId === "string" && this.hasSlot(childId) && topicIn(this.before, childId)?.parentId === id) out.push(childId);
    }
    return out;
  }

  /** Adds `top` and everything the old tree placed below it that the new tree does not place. */
  private leave(top: string, leaving: Set<string>): void {
    const stack = [top];
    while (stack.length > 0) {
      const id = stack.pop()!;
      if (leaving.has(id)) continue;
      leaving.add(id);
      for (const child of this.oldChildren(id)) if (!leaving.has(child) && !this.placed(child)) stack.push(child);
    }
  }
}

/** The children a placed topic lists in the new tree (none when collapsed). */
export function childList(nodes: Record<string, MapNode>, id: string): readonly unknown[] {
  return childrenOf(nodes[id]);
}

/** A placed topic's children as the layout reads them: none while it is collapsed. */
export function childrenOf(node: MapNode): readonly unknown[] {
  const listed = node.isCollapsed ? NONE : (node.childIds as unknown);
  return Array.isArray(listed) ? listed : NONE;
}

// Pointer gestures on the canvas: selection, the marquee, dragging topics (moving, attaching them
// to another parent, pulling one out as a floating topic), panning, and the clicks that start
// editing. The canvas turns mouse events into `PointerInput`s and runs the gesture commands of the
// command table; these functions are what those rows run.
//
// A drag writes positions straight into the current document on every move and commits the whole
// gesture as one undo step at the release. A pan never picks up topics: panning over selected
// topics leaves them where they are.
import { changedIdsSince, getNode, parentIdOf, rememberChange, rememberChangeAlso, topicIn } from "../core/access";
import type { MapDocument, MapNode, NodePosition } from "../core/model";
import { copyRecord } from "../core/layout";
import { relayoutFresh, withNodes, type RecordDerivation } from "../core/operations";
import { setOwn, subtreeIds, topLevelIds } from "../core/subtree";
import { DETACH_DISTANCE, findDropTarget, marqueeSelection, MOVE_THRESHOLD } from "../geometry/dropTarget";
import { canvasPoint, panBy } from "../geometry/view";
import type { Editor } from "./editor";
import * as editOps from "./editOps";
import { commitFromSnapshot } from "./history";
import type { LiveState } from "./liveState";
import { noGesture, type EditorState, type GestureState } from "./store";

/** A mouse event as the gestures need it: the window point, the button and the modifiers. */
export interface PointerInput {
  x: number;
  y: number;
  /** The button pressed (0 primary); for moves, whether the primary button is the one held. */
  button: number;
  shift: boolean;
}

function update(editor: Editor, change: (s: EditorState) => EditorState): void {
  editor.store.update(change);
}

/** Stores the edit box's text into the topic being edited and ends editing (a press elsewhere). */
function commitOpenEdit(editor: Editor, s: EditorState): EditorState {
  const id = s.live.editingNodeId;
  if (id === null) return s;
  const text = s.typing.edit;
  let live = text === null ? s.live : editOps.commitEditedText(s.live, id, text, editor.deps());
  live = { ...live, editingNodeId: null, editText: "" };
  return { ...s, live, typing: { ...s.typing, edit: null } };
}

function startPan(s: EditorState, input: PointerInput): EditorState {
  return { ...s, gesture: { ...noGesture, kind: "pan", start: { x: input.x, y: input.y }, last: { x: input.x, y: input.y } } };
}

/** A press on the empty canvas: a marquee with the primary button, a pan otherwise or with Shift or Space. */
export function pressCanvas(editor: Editor, input: PointerInput): void {
  update(editor, (state) => {
    const s = commitOpenEdit(editor, state);
    if (input.button !== 0 || input.shift || s.spaceHeld) return startPan(s, input);
    const p = canvasPoint(s.view, editor.platform.canvasArea(), input.x, input.y);
    return {
      ...s,
      live: { ...s.live, selection: [], primarySelection: null },
      gesture: { ...noGesture, kind: "marquee", marquee: { start: p, end: p } },
    };
  });
}

/** A press on a topic: Shift toggles it in the selection; otherwise the selection is picked up and dragged. */
export function pressTopic(editor: Editor, id: string, input: PointerInput): void {
  if (input.button !== 0) return;
  update(editor, (state) => {
    if (state.live.editingNodeId === id) return state;
    const s = commitOpenEdit(editor, state);
    const { live } = s;
    const onlySelected = live.primarySelection === id && live.selection.length === 1;
    if (input.shift) {
      const selection = live.selection.includes(id) ? live.selection.filter((x) => x !== id) : [...live.selection, id];
      return { ...s, live: { ...live, selection, primarySelection: id }, gesture: noGesture };
    }
    const ids = live.selection.length > 1 && live.selection.includes(id) ? [...live.selection] : [id];
    const selected: LiveState = { ...live, selection: ids, primarySelection: id };
    // While Space is held a press on a topic pans; the topic keeps its place.
    if (s.spaceHeld) return startPan({ ...s, live: selected }, input);
    return {
      ...s,
      live: selected,
      gesture: beginDrag(selected.document, ids, input, onlySelected ? id : null),
    };
  });
}

function beginDrag(doc: MapDocument, ids: readonly string[], input: PointerInput, pendingEdit: string | null): GestureState {
  let base = [...new Set(ids)].filter((id) => getNode(doc, id) !== undefined);
  if (base.length > 1) base = base.filter((id) => id !== doc.rootId);
  const top = topLevelIds(doc, base);
  const origins = new Map<string, NodePosition>();
  for (const topId of top) {
    for (const id of subtreeIds(doc, topId)) {
      const node = getNode(doc, id);
      if (node && (id !== doc.rootId || topId === doc.rootId)) origins.set(id, node.position);
    }
  }
  return {
    ...noGesture,
    kind: "drag",
    dragSnapshot: doc,
    draggedIds: base.length > 0 ? new Set(base) : null,
    topLevelIds: top,
    origins,
    start: { x: input.x, y: input.y },
    last: { x: input.x, y: input.y },
    pendingEdit,
  };
}

/** A pointer move over the canvas: grows the marquee, pans, or moves the dragged topics. */
export function movePointer(editor: Editor, input: PointerInput): void {
  const visible = () => editor.store.visibleTopics();
  update(editor, (s) => {
    const g = s.gesture;
    if (g.kind === "marquee" && g.marquee) {
      const end = canvasPoint(s.view, editor.platform.canvasArea(), input.x, input.y);
      const selection = marqueeSelection(visible(), g.marquee.start, end);
      return {
        ...s,
        live: { ...s.live, selection, primarySelection: null },
        gesture: { ...g, marquee: { start: g.marquee.start, end } },
      };
    }
    if (g.start === null || g.last === null) return s;
    const last = { x: input.x, y: input.y };
    if (g.kind === "pan" || input.button !== 0 || input.shift || s.spaceHeld || !g.origins || g.origins.size === 0) {
      // Panning never moves topics, whatever the press picked up.
      return { ...s, view: panBy(s.view, input.x - g.last.x, input.y - g.last.y), gesture: { ...g, last } };
    }
    const dx = (input.x - g.start.x) / s.view.zoom;
    const dy = (input.y - g.start.y) / s.view.zoom;
    const moved = g.moved || Math.abs(dx) > MOVE_THRESHOLD || Math.abs(dy) > MOVE_THRESHOLD;
    // Positions are measured from the press every time, never accumulated.
    const doc = s.live.document;
    // Copied key by key with the key list kept, not spread: a move comes once a frame, and the
    // comparison that follows each one then finds the same list without enumerating the map.
    const nodes = copyRecord(doc.nodes);
    for (const [id, origin] of g.origins) {
      if (Object.hasOwn(nodes, id)) nodes[id] = { ...nodes[id], position: { dx: origin.dx + dx, dy: origin.dy + dy } };
    }
    rememberChange(nodes, doc.nodes, g.origins.keys());
    // The release compares the map with the one at the press, through every move in between: the
    // record also says how it differs from that one.
    const since = g.dragSnapshot === null ? null : changedIdsSince(g.dragSnapshot.nodes, doc.nodes);
    if (since !== null) rememberChangeAlso(nodes, g.dragSnapshot!.nodes, new Set([...since, ...g.origins.keys()]));
    const next = { ...doc, nodes };
    const leads = g.topLevelIds.length > 0 ? g.topLevelIds : [...g.origins.keys()];
    // The other topics stand where the drawn map has them, so its cull index finds the candidates.
    const choice = findDropTarget(next, (area) => editor.store.cullIndex().topicsIn(area), leads, g.origins);
    return {
      ...s,
      live: { ...s.live, document: next },
      gesture: {
        ...g,
        last,
        moved,
        dropTargetId: choice?.targetId ?? null,
        dragGuide: choice ? { fromId: choice.leadId, toId: choice.targetId } : null,
      },
    };
  });
}

/**
 * Ends the gesture (the release, the pointer leaving the canvas, a lost pointer capture, the
 * window losing the focus): a drag attaches its topics to the drop target, pulls a single topic
 * out as a floating topic, or settles where the layout puts it, as one undo step; then every
 * gesture mark is cleared, and a second click on the only selected topic starts editing.
 */
export function endGesture(editor: Editor): void {
  let editAfter: string | null = null;
  update(editor, (s) => {
    const g = s.gesture;
    if (g.kind === "none") return s;
    let live = s.live;
    if (g.kind === "drag" && g.dragSnapshot !== null) {
      const committed = finishDrag(editor, s, g);
      if (committed) live = committed;
      if (g.pendingEdit !== null && !g.moved && getNode(live.document, g.pendingEdit)) editAfter = g.pendingEdit;
    }
    return { ...s, live, gesture: noGesture };
  });
  if (editAfter !== null) editor.run("beginEditing", editAfter);
}

function finishDrag(editor: Editor, s: EditorState, g: GestureState): LiveState | null {
  const doc = s.live.document;
  const snapshot = g.dragSnapshot!;
  const deps = editor.deps();
  const rootDragged = g.topLevelIds.includes(doc.rootId);
  const dragged = g.draggedIds ? [...g.draggedIds] : [];
  const target = g.dropTargetId !== null ? getNode(doc, g.dropTargetId) : undefined;
  // Every record built during the drag says how it differs from the map at the press, which the
  // layout laid out: the release lays out again only what the drop can move.
  if (!rootDragged && dragged.length > 0 && target) {
    const attached = attach(doc, g.topLevelIds, target.id);
    if (attached) return commitFromSnapshot(s.live, snapshot, relayoutFresh(attached, deps, snapshot), derivedFrom(snapshot, attached));
  }
  if (!rootDragged && dragged.length === 1 && !target) {
    const detached = detach(doc, dragged[0]);
    if (detached) return commitFromSnapshot(s.live, snapshot, relayoutFresh(detached, deps, snapshot), derivedFrom(snapshot, detached));
  }
  if (dragged.length > 0 && g.moved) {
    // The layout writes into the record it is given: the drawn one is copied first.
    return commitFromSnapshot(s.live, snapshot, rootDragged ? doc : relayoutFresh(withNodes(doc, []), deps, snapshot), derivedFrom(snapshot, doc));
  }
  // A press without a move: nothing to record, and the document is the one the press saw.
  return doc === snapshot ? null : { ...s.live, document: snapshot };
}

/**
 * How the drop's record was built from the one at the press, taken before the layout moves the
 * rest: the history step then compares only the topics the drag and the drop replaced, and finds
 * the layout's moves by their coordinates alone.
 */
function derivedFrom(snapshot: MapDocument, dropped: MapDocument): RecordDerivation | undefined {
  const replaced = changedIdsSince(snapshot.nodes, dropped.nodes);
  return replaced === null ? undefined : { base: snapshot.nodes, replaced: new Set(replaced) };
}

/** The document with the given topics moved under `parentId`, or null when none of them moves. */
function attach(doc: MapDocument, ids: readonly string[], parentId: string): MapDocument | null {
  const nodes = copyRecord(doc.nodes);
  const moved: string[] = [];
  const changed = new Set<string>();
  const replace = (node: MapNode) => {
    setOwn(nodes, node.id, node);
    changed.add(node.id);
  };
  for (const id of ids) {
    const node = topicIn(nodes, id);
    if (!node || id === doc.rootId || id === parentId || parentIdOf(node) === parentId) continue;
    if (isAncestorIn(nodes, id, parentId)) continue;
    const oldParent = parentIdOf(node);
    if (oldParent !== null && Object.hasOwn(nodes, oldParent)) {
      replace({ ...nodes[oldParent], childIds: nodes[oldParent].childIds.filter((c) => c !== id) });
    }
    replace({ ...node, parentId });
    moved.push(id);
  }
  if (moved.length === 0) return null;
  const parent = nodes[parentId];
  replace({ ...parent, childIds: [...parent.childIds.filter((c) => !moved.includes(c)), ...moved], isCollapsed: false });
  rememberChange(nodes, doc.nodes, changed);
  return { ...doc, nodes };
}

function isAncestorIn(nodes: MapDocument["nodes"], ancestorId: string, id: string): boolean {
  const seen = new Set<string>();
  let current: string | null = id;
  while (current !== null && !seen.has(current)) {
    if (current === ancestorId) return true;
    seen.add(current);
    current = Object.hasOwn(nodes, current) ? parentIdOf(nodes[current]) : null;
  }
  return false;
}

/** The document with `id` made a floating topic, when it was dropped far enough from its parent. */
function detach(doc: MapDocument, id: string): MapDocument | null {
  const node = getNode(doc, id);
  if (!node || id === doc.rootId) return null;
  const parentId = parentIdOf(node);
  const parent = getNode(doc, parentId);
  if (!parent || parentId === null) return null;
  if (Math.hypot(node.position.dx - parent.position.dx, node.position.dy - parent.position.dy) < DETACH_DISTANCE) return null;
  return withNodes(doc, [{ ...parent, childIds: parent.childIds.filter((c) => c !== id) }, { ...node, parentId: null }]);
}

/** A double click on a topic: it becomes the only selection and its edit box opens. */
export function doubleClickTopic(editor: Editor, id: string): void {
  update(editor, (s) => {
    const cancelled = s.gesture.kind === "drag" && s.gesture.dragSnapshot !== null ? { ...s.live, document: s.gesture.dragSnapshot } : s.live;
    return { ...s, live: { ...cancelled, selection: [id], primarySelection: id }, gesture: noGesture };
  });
  editor.run("beginEditing", id);
}

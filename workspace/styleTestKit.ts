// A shown editor over a stand-in platform for the style and panel tests: English, ids n_1, n_2…,
// every document frozen so that an operation changing one in place throws.
import { createDocument, type MapDocument } from "../core/model";
import { createEditor } from "./editor";
import { standInPlatform } from "./platform";
import { showPlaceholderEditor } from "./tabs";
import { counterIds, deepFreeze } from "./testDriver";

/** The root with `children` main branches, each with `depth` topics in a chain below it. */
export function styleEditor(children = 2, depth = 1, doc: MapDocument = createDocument()) {
  const platform = standInPlatform({ records: { nodeloom_settings: JSON.stringify({ locale: "en" }) } });
  const editor = createEditor(platform, { newId: counterIds(), placeholder: doc });
  showPlaceholderEditor(editor, editor.store.getState().live.document);
  platform.flushFrames();
  editor.store.subscribe(() => deepFreeze(editor.store.getState().live.document));
  const branches: string[] = [];
  for (let i = 0; i < children; i++) {
    editor.run("select", ["root"]);
    editor.run("addChild");
    branches.push(editor.store.getState().live.primarySelection as string);
    for (let d = 0; d < depth; d++) editor.run("addChild");
  }
  editor.run("select", ["root"]);
  const live = () => editor.store.getState().live;
  return { editor, platform, branches, live, doc: () => live().document, node: (id: string) => live().document.nodes[id] };
}

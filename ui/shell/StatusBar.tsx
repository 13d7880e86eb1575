import { recordKeys } from "../../core/access";
import { useEditor } from "../../canvas/useEditor";
import { zoomLabel } from "../../geometry/view";
import { useText } from "../useText";

/** One line under the canvas: how many topics the map holds (all of them) and the zoom. */
export function StatusBar() {
  const { t } = useText();
  // The key list is kept per record, so the count costs nothing until the topics change.
  const count = useEditor((s) => recordKeys(s.live.document.nodes).length);
  const zoom = useEditor((s) => zoomLabel(s.view.zoom));
  return (
    <footer className="status-bar">
      {t("statusNodes")}: {count} / {t("statusZoom")}: {zoom}
    </footer>
  );
}

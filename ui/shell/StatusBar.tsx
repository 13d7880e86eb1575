import { useEditor } from "../../canvas/useEditor";
import { zoomLabel } from "../../geometry/view";
import { useText } from "../useText";

/** One line under the canvas: how many topics the map holds (all of them) and the zoom. */
export function StatusBar() {
  const { t } = useText();
  const count = useEditor((s) => Object.keys(s.live.document.nodes).length);
  const zoom = useEditor((s) => zoomLabel(s.view.zoom));
  return (
    <footer className="status-bar">
      {t("statusNodes")}: {count} / {t("statusZoom")}: {zoom}
    </footer>
  );
}

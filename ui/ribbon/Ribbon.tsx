import { zoomToFitLabel } from "../../workspace/viewCommands";
import { useEffect } from "react";
import { useEditor, useEditorObject } from "../../canvas/useEditor";
import { edgeStyleLabelKeys, layoutLabelKeys, ribbonTabKey } from "../../workspace/labelKeys";
import { ribbonTabs } from "../../workspace/shell";
import { commandExists, keepFocus, useCommand } from "../useCommand";
import { useText } from "../useLocale";
import { EdgePicture, Icon, LayoutPicture } from "./icons";
import { exportEntries, ribbonGroups, type RibbonButtonRow, type RibbonItem } from "./ribbonGroups";
import "./ribbon.css";

/** One command button: its picture over its label, greyed while its command cannot run. */
function RibbonButton({ row }: { row: RibbonButtonRow }) {
  const { t } = useText();
  const { enabled, run } = useCommand(row.command);
  const active = useEditor((s) => row.active?.(s) ?? false);
  const label = t(row.label);
  return (
    <button type="button" tabIndex={-1} className={active ? "ribbon-button active" : "ribbon-button"} data-command={row.command}
      data-missing={commandExists(row.command) ? undefined : ""} disabled={!enabled} title={label} onMouseDown={keepFocus} onClick={() => run()}>
      <Icon name={row.icon} />
      <span className="ribbon-button-label">{label}</span>
    </button>
  );
}

function layoutKey(id: number) {
  return Number.isInteger(id) && id >= 0 && id < layoutLabelKeys.length ? layoutLabelKeys[id] : layoutLabelKeys[0];
}
function edgeKey(id: number) {
  return Number.isInteger(id) && id >= 0 && id < edgeStyleLabelKeys.length ? edgeStyleLabelKeys[id] : edgeStyleLabelKeys[0];
}

/** The layout or edge style picker with its menu of pictures. */
function StylePicker({ kind }: { kind: "layout" | "edge" }) {
  const { t } = useText();
  const open = useEditor((s) => s.shell.openMenu === kind);
  const current = useEditor((s) => (kind === "layout" ? s.live.document.layout : s.live.document.edgeStyle));
  const toggle = useCommand("toggleRibbonMenu");
  const apply = useCommand(kind === "layout" ? "applyLayout" : "setEdgeStyle");
  const close = useCommand("closeRibbonMenu");
  const keys = kind === "layout" ? layoutLabelKeys : edgeStyleLabelKeys;
  const Picture = kind === "layout" ? LayoutPicture : EdgePicture;
  return (
    <div className="ribbon-picker-wrap">
      <button type="button" tabIndex={-1} className={open ? "ribbon-button ribbon-picker active" : "ribbon-button ribbon-picker"}
        data-command={`${kind}Picker`} onMouseDown={keepFocus} onClick={() => toggle.run(kind)}>
        <Picture id={current} />
        <span className="ribbon-picker-label">
          <span className="ribbon-button-label">{t(kind === "layout" ? layoutKey(current) : edgeKey(current))}</span>
          <Icon name="chevronDown" size={10} />
        </span>
      </button>
      {open && (
        <div className={`ribbon-menu ribbon-menu-${kind}`} role="menu">
          {keys.map((key, id) => (
            <button key={key} type="button" tabIndex={-1} role="menuitem" data-option={id} disabled={!apply.enabled}
              className={id === current ? "menu-option active" : "menu-option"} onMouseDown={keepFocus}
              onClick={() => { apply.run(id); close.run(); }}>
              <Picture id={id} width={28} height={18} />
              <span className="menu-option-label">{t(key)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function ZoomControl() {
  const zoom = useEditor((s) => s.view.zoom);
  const out = useCommand("zoomOut");
  const into = useCommand("zoomIn");
  const fit = useCommand("zoomToFit");
  const { locale } = useText();
  return (
    <div className="zoom-control">
      <button type="button" tabIndex={-1} data-command="zoomOut" onMouseDown={keepFocus} onClick={() => out.run()}><Icon name="minus" size={14} /></button>
      <span className="zoom-label">{Math.round(zoom * 100)}%</span>
      <button type="button" tabIndex={-1} data-command="zoomIn" onMouseDown={keepFocus} onClick={() => into.run()}><Icon name="plus" size={14} /></button>
      <button type="button" tabIndex={-1} data-command="zoomToFit" className="zoom-fit" title={zoomToFitLabel(locale)} aria-label={zoomToFitLabel(locale)}
        onMouseDown={keepFocus} onClick={() => fit.run()}>⤢</button>
    </div>
  );
}

function Item({ item }: { item: RibbonItem }) {
  if (item === "layoutPicker") return <StylePicker kind="layout" />;
  if (item === "edgePicker") return <StylePicker kind="edge" />;
  if (item === "zoom") return <ZoomControl />;
  return <RibbonButton row={item} />;
}

function ExportMenu() {
  const { t } = useText();
  const open = useEditor((s) => s.shell.openMenu === "export");
  const toggle = useCommand("toggleRibbonMenu");
  const close = useCommand("closeRibbonMenu");
  return (
    <div className="ribbon-group ribbon-export">
      <div className="ribbon-group-items ribbon-picker-wrap">
        <button type="button" tabIndex={-1} className={open ? "export-picker active" : "export-picker"} data-command="exportPicker"
          onMouseDown={keepFocus} onClick={() => toggle.run("export")}>
          <Icon name="export" />
          <span>{t("export")}</span>
          <Icon name="chevronDown" size={12} />
        </button>
        {open && (
          <div className="ribbon-menu ribbon-menu-export" role="menu">
            {exportEntries.map((entry) => <ExportOption key={entry.command} entry={entry} close={() => close.run()} />)}
          </div>
        )}
      </div>
      <div className="ribbon-group-label">{t("export")}</div>
    </div>
  );
}

function ExportOption({ entry, close }: { entry: (typeof exportEntries)[number]; close: () => void }) {
  const { enabled, run } = useCommand(entry.command);
  return (
    <button type="button" tabIndex={-1} role="menuitem" className="menu-option" data-command={entry.command} disabled={!enabled}
      onMouseDown={keepFocus} onClick={() => { run(); close(); }}>
      <Icon name={entry.icon} />
      <span className="menu-option-label">{entry.label}</span>
    </button>
  );
}

/**
 * The command bar above the canvas: the header row (name, unsaved marker, file name, ribbon tabs,
 * collapse button, light/dark switch, settings) and the content row of the chosen ribbon tab.
 */
export function Ribbon() {
  const editor = useEditorObject();
  const { t } = useText();
  const tab = useEditor((s) => s.shell.ribbonTab);
  const collapsed = useEditor((s) => s.shell.ribbonCollapsed);
  const menuOpen = useEditor((s) => s.shell.openMenu !== null);
  const saved = useEditor((s) => s.live.isSaved);
  const fileName = useEditor((s) => s.live.document.fileName);
  const dark = useEditor((s) => s.settings.darkMode === true);
  const selectTab = useCommand("selectRibbonTab");
  const toggleCollapsed = useCommand("toggleRibbonCollapsed");
  const toggleDark = useCommand("toggleDarkMode");
  const settings = useCommand("openSettings");

  // A press anywhere outside the ribbon closes its open menu; presses inside it never do.
  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (e: Event) => {
      if (!(e.target instanceof Element && e.target.closest(".ribbon"))) editor.run("closeRibbonMenu");
    };
    window.addEventListener("mousedown", onPress, true);
    return () => window.removeEventListener("mousedown", onPress, true);
  }, [editor, menuOpen]);

  const name = typeof fileName === "string" && fileName.trim() !== "" ? fileName : t("untitled");
  return (
    <div className={collapsed ? "ribbon collapsed" : "ribbon"} onMouseDown={keepFocus}>
      <div className="ribbon-header">
        <span className="ribbon-app-icon"><img src="/app-icon.png" alt="" draggable={false} /></span>
        <span className="ribbon-app-name">Nodeloom</span>
        {!saved && <span className="ribbon-unsaved">*</span>}
        <span className="ribbon-file-name" title={name}>{name}</span>
        <div className="ribbon-tabs" onDoubleClick={() => toggleCollapsed.run()}>
          {ribbonTabs.map((id) => (
            <button key={id} type="button" tabIndex={-1} data-tab={id} className={id === tab ? "ribbon-tab active" : "ribbon-tab"}
              onMouseDown={keepFocus} onClick={() => selectTab.run(id)}>
              {t(ribbonTabKey(id))}
            </button>
          ))}
        </div>
        <span className="ribbon-spacer" />
        <button type="button" tabIndex={-1} className="ribbon-collapse" title={t(collapsed ? "expand" : "collapse")}
          onMouseDown={keepFocus} onClick={() => toggleCollapsed.run()}>
          <Icon name={collapsed ? "chevronDown" : "chevronUp"} size={12} strokeWidth={1.8} />
        </button>
        <div className="theme-switch">
          <button type="button" tabIndex={-1} className={dark ? "theme-light" : "theme-light active"} title={t("darkMode")}
            onMouseDown={keepFocus} onClick={() => toggleDark.run()}>
            <Icon name="sun" size={14} />
          </button>
          <button type="button" tabIndex={-1} className={dark ? "theme-dark active" : "theme-dark"} title={t("darkMode")}
            onMouseDown={keepFocus} onClick={() => toggleDark.run()}>
            <Icon name="moon" size={14} />
          </button>
        </div>
        <button type="button" tabIndex={-1} className="ribbon-settings" data-tooltip={t("settings")} aria-label={t("settings")}
          onMouseDown={keepFocus} onClick={() => settings.run()}>
          <Icon name="gear" />
        </button>
      </div>
      {!collapsed && (
        <div className="ribbon-content">
          <div className="ribbon-groups">
            {ribbonGroups[tab].map((group, i) => (
              <div className="ribbon-group-wrap" key={`${tab}-${i}`}>
                {i > 0 && <span className="ribbon-rule" />}
                <div className="ribbon-group">
                  <div className="ribbon-group-items">
                    {group.items.map((item, k) => <Item key={typeof item === "string" ? item : `${item.command}-${k}`} item={item} />)}
                  </div>
                  <div className="ribbon-group-label">{group.label ? t(group.label) : " "}</div>
                </div>
              </div>
            ))}
          </div>
          <span className="ribbon-rule" />
          <ExportMenu />
        </div>
      )}
    </div>
  );
}

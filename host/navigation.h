// Where a navigation of the main view may go. Free of GTK.
#pragma once

#include <string>
#include <string_view>

namespace nodeloom {

enum class NavigationVerdict { Allow, Download, OpenExternally, Refuse };

enum class NavigationKind { LinkClick, NewWindow, Other };

// The main view never leaves the program's page. Links and new-window requests for http, https,
// mailto and tel go to the desktop. blob: and data: addresses become downloads instead of pages,
// so a download link keeps working while a script, form or refresh that points the view at one
// cannot replace the editor; about: and everything else are refused.
NavigationVerdict classifyNavigation(std::string_view uri, NavigationKind kind);

// True for an address of the program's own origin, "nodeloom://app" exactly.
bool isOwnOrigin(std::string_view uri);

// The lower-cased scheme of an address, or "" when it has none.
std::string schemeOf(std::string_view uri);

}  // namespace nodeloom

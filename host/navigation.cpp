/*
 * Decides what happens to an address from its scheme, its origin and the way it was requested.
 * classifyNavigation runs its tests in a fixed order, and the first that applies settles the
 * verdict.
 */
#include "navigation.h"

#include "config.h"

namespace nodeloom {

std::string schemeOf(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = uri[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(other && i > 0)) return {};
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

bool isOwnOrigin(std::string_view uri) {
  if (uri.substr(0, kOrigin.size()) != kOrigin) return false;
  const std::string_view rest = uri.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationVerdict classifyNavigation(std::string_view uri, NavigationKind kind) {
  const std::string scheme = schemeOf(uri);
  const bool external = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
  // Tested before the origin, so even our own pages are refused a new window.
  if (kind == NavigationKind::NewWindow)
    return external ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
  if (isOwnOrigin(uri)) return NavigationVerdict::Allow;
  if (scheme == "blob" || scheme == "data") return NavigationVerdict::Download;
  if (external && kind == NavigationKind::LinkClick) return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

}  // namespace nodeloom

// The content security policy written into every served page. Free of GTK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nodeloom {

// "'sha256-…'" for these bytes: the SHA-256 digest in Base64.
std::string sha256Source(std::string_view bytes);

// The text of every inline script (a <script> element without a src attribute) of a page.
std::vector<std::string> inlineScripts(std::string_view html);

// The configured policy with the hash sources added to its script-src directive (a script-src
// directive is added when there is none).
std::string policyWithHashes(std::string_view configured, const std::vector<std::string>& hashSources);

// Writes `policy` into the content attribute of the page's Content-Security-Policy meta element,
// whatever it held (the skeleton carries the configured policy there as a placeholder, which also
// lets the bundle run from a plain static server). A page without that element is returned as is.
std::string writePolicyIntoPage(std::string_view html, std::string_view policy);

// The final policy of one page, given the hash sources of the store's script files.
std::string finalPolicyForPage(std::string_view configured, const std::vector<std::string>& storeScriptHashes,
                               std::string_view html);

}  // namespace nodeloom

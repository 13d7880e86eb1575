// Names for downloads: safe to hand to the file system, and never overwriting an existing file.
// Free of GTK.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nodeloom {

// The longest file name, in bytes, that Linux file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A name a download can safely carry: "/" and "\" become "_", control characters (C0, DEL, C1) are
// dropped, bytes that are not UTF-8 become U+FFFD, and a name over 255 bytes is cut on a character
// boundary before its extension, which is kept. Empty, "." and ".." become `fallback`. The page
// applies the same rules (core/fileNames.ts) before a name reaches the web view.
std::string safeDownloadName(std::string_view name, std::string_view fallback);

// The first free name in `folder` for a download suggested as `suggested` (made safe first): the
// name itself, or "name (1).ext", "name (2).ext", ..., each still within 255 bytes.
std::string firstFreeDownloadName(std::string_view folder, std::string_view suggested,
                                  const std::function<bool(const std::string&)>& exists);

}  // namespace nodeloom

// Names for downloads that never overwrite an existing file. Free of GTK.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nodeloom {

// The first free name in `folder` for a download suggested as `suggested`: the name itself, or
// "name (1).ext", "name (2).ext", ... A name that carries a folder keeps only its last part;
// an empty one becomes "download".
std::string firstFreeDownloadName(std::string_view folder, std::string_view suggested,
                                  const std::function<bool(const std::string&)>& exists);

}  // namespace nodeloom

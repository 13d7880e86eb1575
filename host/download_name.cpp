#include "download_name.h"

namespace nodeloom {

std::string firstFreeDownloadName(std::string_view folder, std::string_view suggested,
                                  const std::function<bool(const std::string&)>& exists) {
  std::string name(suggested.substr(suggested.rfind('/') == std::string_view::npos ? 0 : suggested.rfind('/') + 1));
  if (name.empty() || name == "." || name == "..") name = "download";
  std::string base(folder);
  if (base.empty() || base.back() != '/') base += '/';
  if (!exists(base + name)) return base + name;

  // "notes.tar.gz" numbers as "notes.tar (1).gz", as browsers do; a leading dot is not an extension.
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (unsigned n = 1;; ++n) {
    std::string candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace nodeloom

/*
 * Looks for a name starting with "renderD"; a folder that cannot be opened yields no entries,
 * hence false.
 */
#include "render_node.h"

#include <string>
#include <system_error>

namespace nodeloom {

bool hasRenderNode(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace nodeloom

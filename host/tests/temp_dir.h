// A fresh folder under /tmp for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace nodeloom::testing {

// Ties a uniquely named directory to an object's lifetime, with helpers that write and read whole
// files as raw bytes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nodeloom-test-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so it needs the string's mutable buffer.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Restores owner access first, since a folder without write permission would keep its entries
    // from being removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const std::string& contents) {
  // The temporary stream closes when this statement ends, so the contents can be read on return.
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nodeloom::testing

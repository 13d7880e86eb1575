// The set of files the page may write without a dialog. It starts from four folder patterns at
// every start and only grows during the run; nothing of it is stored.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nodeloom {

// Removes "." components and doubled separators; ".." components are kept as they are.
std::string normalizePath(std::string_view path);

bool hasDotDotComponent(std::string_view path);

// The outcome of a scope test: the canonical path to write to, or an error text naming the path.
struct ScopeDecision {
  std::optional<std::string> target;
  std::string error;
};

class WriteScope {
 public:
  // Every file directly inside `folder` (its own path and, when it differs, its canonical path).
  void addFolderFiles(std::string_view folder);
  // Exactly this path, glob characters taken literally. A path whose folder is reached through
  // a symbolic link is added in its canonical form as well, so a later write of the existing
  // file (which resolves to its canonical path) still passes.
  void addExactPath(std::string_view path);
  // A file or folder dropped on the window.
  void addDropped(std::string_view path);

  // The write-scope test. Refuses a path with a NUL byte, one that is not absolute, one that ends
  // with "/" and one with a ".." component. Otherwise the path where the write would land (a link
  // at the end followed to its target, the folder in canonical form) is matched, case-sensitively,
  // against the patterns; that path is the decision's target.
  ScopeDecision check(std::string_view path) const;

  std::vector<std::string> patterns() const;

 private:
  void addPattern(std::string pattern);

  mutable std::mutex mutex_;
  std::vector<std::string> patterns_;
};

// The canonical path of an existing file or folder (symbolic links followed), or nothing.
std::optional<std::string> canonicalPath(std::string_view path);

}  // namespace nodeloom

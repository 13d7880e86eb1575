#include "write_scope.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "glob.h"

namespace nodeloom {
namespace {

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string parentOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string_view nameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace

std::string normalizePath(std::string_view path) {
  std::string out;
  const bool absolute = !path.empty() && path.front() == '/';
  for (std::string_view part : components(path)) {
    if (part.empty() || part == ".") continue;
    if (!out.empty() || absolute) out += '/';
    out += part;
  }
  if (out.empty()) return absolute ? "/" : ".";
  return out;
}

bool hasDotDotComponent(std::string_view path) {
  const auto parts = components(path);
  return std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p == ".."; });
}

std::optional<std::string> canonicalPath(std::string_view path) {
  char resolved[PATH_MAX];
  const std::string copy(path);
  if (realpath(copy.c_str(), resolved) == nullptr) return std::nullopt;
  return std::string(resolved);
}

void WriteScope::addPattern(std::string pattern) {
  std::lock_guard lock(mutex_);
  if (std::find(patterns_.begin(), patterns_.end(), pattern) == patterns_.end())
    patterns_.push_back(std::move(pattern));
}

void WriteScope::addFolderFiles(std::string_view folder) {
  const std::string normal = normalizePath(folder);
  addPattern(joinPath(escapeGlob(normal), "*"));
  if (auto canonical = canonicalPath(normal); canonical && *canonical != normal)
    addPattern(joinPath(escapeGlob(*canonical), "*"));
}

void WriteScope::addExactPath(std::string_view path) {
  const std::string normal = normalizePath(path);
  addPattern(escapeGlob(normal));
  if (auto folder = canonicalPath(parentOf(normal))) {
    const std::string viaFolder = joinPath(*folder, nameOf(normal));
    if (viaFolder != normal) addPattern(escapeGlob(viaFolder));
  }
  if (auto file = canonicalPath(normal); file && *file != normal) addPattern(escapeGlob(*file));
}

void WriteScope::addDropped(std::string_view path) {
  struct stat info {};
  const std::string copy(path);
  if (stat(copy.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    addFolderFiles(path);
  else
    addExactPath(path);
}

namespace {

// A path as error texts show it: a NUL byte would end the text early, so it is spelled out.
std::string shownPath(std::string_view path) {
  std::string out;
  for (char c : path) out += c == '\0' ? std::string("\\0") : std::string(1, c);
  return out;
}

// Where a write of `normal` lands: a symbolic link at the end leads to its target, and the folder
// is taken in its canonical form, so the scope judges the folder the write will really open. A
// missing folder is kept as named; the write then fails with the system's reason.
std::optional<std::string> landingPath(const std::string& normal, std::string& error) {
  struct stat info {};
  if (lstat(normal.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    auto target = canonicalPath(normal);
    if (!target) error = "Path is a symbolic link to a missing file: " + normal;
    return target;
  }
  if (auto folder = canonicalPath(parentOf(normal))) return joinPath(*folder, nameOf(normal));
  return normal;
}

}  // namespace

ScopeDecision WriteScope::check(std::string_view path) const {
  const std::string shown = shownPath(path);
  // A NUL byte would cut the path short and a trailing "/" would be trimmed: either way a
  // different file than the one named would be judged, so both are refused outright.
  if (path.find('\0') != std::string_view::npos) return {std::nullopt, "Path contains a NUL character: " + shown};
  if (path.empty() || path.front() != '/') return {std::nullopt, "Path is not absolute: " + shown};
  if (path.back() == '/' || nameOf(path) == ".") return {std::nullopt, "Path names a folder, not a file: " + shown};
  if (hasDotDotComponent(path)) return {std::nullopt, "Path contains a \"..\" component: " + shown};
  std::string error;
  const auto candidate = landingPath(normalizePath(path), error);
  if (!candidate) return {std::nullopt, error};
  std::lock_guard lock(mutex_);
  for (const auto& pattern : patterns_)
    if (globMatch(pattern, *candidate)) return {*candidate, {}};
  return {std::nullopt, "Path is outside the allowed folders: " + shown};
}

std::vector<std::string> WriteScope::patterns() const {
  std::lock_guard lock(mutex_);
  return patterns_;
}

}  // namespace nodeloom

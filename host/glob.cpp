#include "glob.h"

namespace nodeloom {
namespace {

bool atComponentStart(std::string_view path, std::size_t i) { return i == 0 || path[i - 1] == '/'; }

// A wildcard may take this character of the path: never a separator, never a leading dot.
bool wildcardMayTake(std::string_view path, std::size_t i) {
  return path[i] != '/' && !(path[i] == '.' && atComponentStart(path, i));
}

// Parses the class that starts at pattern[p] == '['. Returns the index just past it, or
// npos when the class is unterminated (the '[' is then an ordinary character).
std::size_t classEnd(std::string_view pattern, std::size_t p) {
  std::size_t q = p + 1;
  if (q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^')) ++q;
  if (q < pattern.size() && pattern[q] == ']') ++q;  // a leading ']' is literal
  while (q < pattern.size() && pattern[q] != ']') ++q;
  return q < pattern.size() ? q + 1 : std::string_view::npos;
}

// `cls` is the text between '[' and ']'.
bool classMatches(std::string_view cls, char c) {
  std::size_t i = 0;
  bool negate = false;
  if (i < cls.size() && (cls[i] == '!' || cls[i] == '^')) {
    negate = true;
    ++i;
  }
  const auto inRange = [c](char lo, char hi) {
    return c >= lo && c <= hi;
  };
  bool found = false;
  while (i < cls.size()) {
    if (i + 2 < cls.size() && cls[i + 1] == '-') {
      found = found || inRange(cls[i], cls[i + 2]);
      i += 3;
    } else {
      found = found || cls[i] == c;
      ++i;
    }
  }
  return found != negate;
}

bool matchFrom(std::string_view pattern, std::size_t p, std::string_view path, std::size_t i) {
  while (p < pattern.size()) {
    const char pc = pattern[p];
    if (pc == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) {
        // The rest of the component must be takeable, and no separator may follow.
        for (std::size_t k = i; k < path.size(); ++k)
          if (!wildcardMayTake(path, k)) return false;
        return true;
      }
      for (std::size_t k = i;; ++k) {
        if (matchFrom(pattern, p, path, k)) return true;
        if (k == path.size() || !wildcardMayTake(path, k)) return false;
      }
    }
    if (i == path.size()) return false;
    if (pc == '?') {
      if (!wildcardMayTake(path, i)) return false;
      ++p;
      ++i;
      continue;
    }
    if (pc == '[') {
      const std::size_t end = classEnd(pattern, p);
      if (end != std::string_view::npos) {
        if (!wildcardMayTake(path, i)) return false;
        if (!classMatches(pattern.substr(p + 1, end - p - 2), path[i])) return false;
        p = end;
        ++i;
        continue;
      }
    }
    if (pc != path[i]) return false;
    ++p;
    ++i;
  }
  return i == path.size();
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view path) { return matchFrom(pattern, 0, path, 0); }

std::string escapeGlob(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == ']') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace nodeloom

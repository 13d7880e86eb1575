// Glob matching for the write scope. Free of GTK so tests run without a display.
#pragma once

#include <string>
#include <string_view>

namespace nodeloom {

// Matches `path` against `pattern` with "*", "?" and "[...]" classes ("[!...]" negates). The options
// are fixed: no wildcard ever matches "/", a "." that begins a path component matches only a
// literal "." in the pattern, and letters compare case-sensitively, as the file system does: a
// granted "plan.nloom" never lets "PLAN.NLOOM" through.
bool globMatch(std::string_view pattern, std::string_view path);

// Turns a path into a pattern that matches exactly that path: each glob character is wrapped
// in a one-character class, so "[a]*.nloom" becomes "[[]a[]][*].nloom".
std::string escapeGlob(std::string_view path);

}  // namespace nodeloom

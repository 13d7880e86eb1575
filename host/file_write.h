// Replacing a file's contents so that a failure can never leave it truncated or half-written.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace nodeloom {

// The system calls whose failures matter; tests swap them to inject errors.
struct FileCalls {
  std::function<ssize_t(int, const void*, std::size_t)> write;
  std::function<int(int)> fsync;
  std::function<int(const char*, const char*)> rename;
  static FileCalls system();
};

// Writes `contents` to a new temporary file beside `path`, flushes it to disk and renames it over
// `path`. An existing file keeps its permission bits; a new one gets 0666 less the file-creation
// mask. Returns an error text naming the path and the system's reason, or nothing on success;
// on failure the old file is exactly as it was and no temporary file is left behind.
std::optional<std::string> replaceFileContents(const std::string& path, std::string_view contents,
                                               const FileCalls& calls = FileCalls::system());

// The process's file-creation mask, read without changing it.
mode_t currentUmask();

}  // namespace nodeloom

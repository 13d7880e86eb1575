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
  std::function<int(int, const char*, int, const char*)> renameat;
  // Reserves the file's whole size up front; may fail with ENOSPC or EFBIG.
  std::function<int(int, off_t)> reserve;
  static FileCalls system();
};

// Writes `contents` to a new temporary file beside `path`, flushes it to disk and renames it over
// `path`. `path` is absolute and canonical (the write scope's target): the folder is opened one
// component at a time without following symbolic links, and the temporary file is created and
// renamed relative to that opened folder, so a folder swapped for a link after the scope test
// cannot redirect the write.
//
// An existing file keeps its permission bits (and, where allowed, its owner); a new one gets 0666
// less the file-creation mask. A read-only file, a symbolic link, a folder or any other file that
// is not a regular one is refused. Leftover temporary files of earlier interrupted saves of the
// same target are removed first.
//
// Returns an error text naming the path and the reason, or nothing on success; on failure the old
// file is exactly as it was and no temporary file is left behind.
std::optional<std::string> replaceFileContents(const std::string& path, std::string_view contents,
                                               const FileCalls& calls = FileCalls::system());

// The start of every temporary file name for saves of a file named `name`: recognisable, and as
// short for a 255-byte name as for a 1-byte one. Six random characters follow it.
std::string temporaryNamePrefix(std::string_view name);

// True when `text` is well-formed UTF-8 (NUL bytes included; surrogates and overlong forms not).
bool isValidUtf8(std::string_view text);

// How many UTF-16 code units the UTF-8 `text` decodes to. WebKit stops converting a string at a
// lone surrogate without saying so; comparing this with the string's own length catches that.
std::size_t utf16Length(std::string_view text);

// The process's file-creation mask, read without changing it.
mode_t currentUmask();

}  // namespace nodeloom

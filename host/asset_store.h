// Lookup in the compiled asset store. Free of GTK so tests run without a display.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "packed_assets.h"

namespace nodeloom {

struct ServedAsset {
  std::string path;         // the store key that answered, without the leading "/"
  std::string contentType;
  std::string body;         // decompressed
};

// Decodes "%xx" escapes; a "%" not followed by two hexadecimal digits stays as it is.
std::string decodePercent(std::string_view text);

// The content type of an asset from its store path, checked against the bytes for pictures.
std::string contentTypeFor(std::string_view path, std::string_view body);

class AssetStore {
 public:
  explicit AssetStore(std::span<const PackedAsset> assets);

  // Lookup for a request path: drops a trailing "/", decodes escapes, maps "" to "index.html",
  // then tries the path, the path + ".html", the path + "/index.html" and "index.html". One
  // notice naming the path and the fallback goes to `notices` when the path itself is missing.
  std::optional<ServedAsset> lookup(std::string_view requestPath, std::ostream& notices) const;

  // The decompressed body of a store key (without the leading "/").
  std::optional<std::string> body(std::string_view key) const;

  // The keys of every script in the store.
  std::vector<std::string> scriptKeys() const;

 private:
  std::map<std::string, const PackedAsset*, std::less<>> byKey_;
};

// Decompresses one brotli stream of known decompressed size.
std::optional<std::string> decompressBrotli(const unsigned char* data, std::size_t size, std::size_t expected);

}  // namespace nodeloom

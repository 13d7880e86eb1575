/*
 * Serves files held in memory as brotli streams, keyed by path without a leading slash. The
 * constructor indexes the packed entries once, and later calls read that map without changing it.
 * A request is turned into a key, tried against a list of fallbacks, decompressed afresh on each
 * call and given a content type from the key that answered.
 */
#include "asset_store.h"

#include <brotli/decode.h>

namespace nodeloom {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string decodePercent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%41" becomes "A", while a trailing "%4" is copied as
    // it stands. Output is not scanned again, so "%2541" yields "%41".
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string contentTypeFor(std::string_view path, std::string_view body) {
  static constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
  // The signature wins over the extension, so PNG bytes stored under a ".svg" name still go out as
  // image/png.
  if (body.substr(0, kPngSignature.size()) == kPngSignature) return "image/png";
  if (endsWith(path, ".html") || endsWith(path, ".htm")) return "text/html";
  if (endsWith(path, ".css")) return "text/css";
  if (endsWith(path, ".js") || endsWith(path, ".mjs")) return "text/javascript";
  if (endsWith(path, ".png")) return "image/png";
  if (endsWith(path, ".svg")) return "image/svg+xml";
  if (endsWith(path, ".json")) return "application/json";
  if (endsWith(path, ".txt")) return "text/plain";
  if (endsWith(path, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

std::optional<std::string> decompressBrotli(const unsigned char* data, std::size_t size, std::size_t expected) {
  std::string out(expected, '\0');
  std::size_t outSize = expected;
  // outSize goes in as the buffer's capacity and comes back as the bytes written. A longer stream
  // fails in the decoder, a shorter one at the size comparison.
  if (BrotliDecoderDecompress(size, data, &outSize, reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      outSize != expected)
    return std::nullopt;
  return out;
}

AssetStore::AssetStore(std::span<const PackedAsset> assets) {
  for (const auto& asset : assets) {
    std::string_view key(asset.path);
    if (!key.empty() && key.front() == '/') key.remove_prefix(1);
    // The map points into the caller's array, which must outlive the store. emplace keeps the
    // first entry when "/a" and "a" give the same key.
    byKey_.emplace(std::string(key), &asset);
  }
}

std::optional<std::string> AssetStore::body(std::string_view key) const {
  const auto it = byKey_.find(key);
  if (it == byKey_.end()) return std::nullopt;
  return decompressBrotli(it->second->brotli, it->second->brotliSize, it->second->size);
}

std::vector<std::string> AssetStore::scriptKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, asset] : byKey_)
    if (endsWith(key, ".js") || endsWith(key, ".mjs")) keys.push_back(key);
  return keys;
}

std::optional<ServedAsset> AssetStore::lookup(std::string_view requestPath, std::ostream& notices) const {
  std::string_view trimmed = requestPath;
  // Trimming comes before decoding, so an escaped slash at the end ("%2F") survives. "/docs/" ends
  // up as "docs", and "/" as "index.html".
  if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string path = decodePercent(trimmed);
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);

  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (std::size_t i = 0; i < std::size(candidates); ++i) {
    const auto it = byKey_.find(candidates[i]);
    if (it == byKey_.end()) continue;
    if (i > 0) notices << "nodeloom: asset \"" << path << "\" not found, serving \"" << candidates[i] << "\"\n";
    auto bytes = decompressBrotli(it->second->brotli, it->second->brotliSize, it->second->size);
    // A damaged entry ends the lookup instead of falling through to the next candidate.
    if (!bytes) return std::nullopt;
    std::string type = contentTypeFor(candidates[i], *bytes);
    return ServedAsset{candidates[i], std::move(type), std::move(*bytes)};
  }
  notices << "nodeloom: asset \"" << path << "\" not found, and no fallback exists\n";
  return std::nullopt;
}

}  // namespace nodeloom

#include "download_name.h"

#include <cstdint>
#include <vector>

namespace nodeloom {
namespace {

constexpr std::size_t kMaxKeptExtensionBytes = 64;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Splits UTF-8 text into characters; a byte that starts no valid character stands alone and is
// reported as invalid.
struct Character {
  std::string_view bytes;
  std::uint32_t codePoint;
  bool valid;
};

std::vector<Character> characters(std::string_view text) {
  std::vector<Character> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    std::uint32_t codePoint = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && codePoint >= smallest[length] && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (!valid) length = 1;
    out.push_back({text.substr(i, length), codePoint, valid});
    i += length;
  }
  return out;
}

// The longest start of `text` (valid UTF-8) within `bytes`, never splitting a character.
std::string cutToBytes(std::string_view text, std::size_t bytes) {
  std::string out;
  for (const auto& c : characters(text)) {
    if (out.size() + c.bytes.size() > bytes) break;
    out += c.bytes;
  }
  return out;
}

// Splits a name into stem and kept extension (a final "." not at the start, at most 64 bytes).
std::pair<std::string, std::string> splitExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxKeptExtensionBytes) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safeDownloadName(std::string_view name, std::string_view fallback) {
  std::string clean;
  for (const auto& c : characters(name)) {
    if (!c.valid)
      clean += kReplacement;
    else if (c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint <= 0x9F))
      continue;
    else if (c.codePoint == '/' || c.codePoint == '\\')
      clean += '_';
    else
      clean += c.bytes;
  }
  if (clean.empty() || clean == "." || clean == "..") return std::string(fallback);
  if (clean.size() <= kMaxFileNameBytes) return clean;
  const auto [stem, extension] = splitExtension(clean);
  return cutToBytes(stem, kMaxFileNameBytes - extension.size()) + extension;
}

std::string firstFreeDownloadName(std::string_view folder, std::string_view suggested,
                                  const std::function<bool(const std::string&)>& exists) {
  const std::string name = safeDownloadName(suggested, "download");
  std::string base(folder);
  if (base.empty() || base.back() != '/') base += '/';
  if (!exists(base + name)) return base + name;

  // "notes.tar.gz" numbers as "notes.tar (1).gz", as browsers do; a leading dot is not an extension.
  const auto [stem, extension] = splitExtension(name);
  for (unsigned n = 1;; ++n) {
    const std::string number = " (" + std::to_string(n) + ")";
    std::string candidate = base + cutToBytes(stem, kMaxFileNameBytes - extension.size() - number.size()) + number + extension;
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace nodeloom

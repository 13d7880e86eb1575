/*
 * Builds a page's content security policy and places it in the markup. finalPolicyForPage adds a
 * hash for each script body that inlineScripts finds to the hashes it was given, and
 * policyWithHashes merges them into the configured text; writePolicyIntoPage is a separate step
 * that takes a finished policy. The markup is scanned as text, not parsed: tags are located in a
 * lower-cased copy, and values are cut from the original at the same offsets.
 */
#include "security_policy.h"

#include <algorithm>
#include <glib.h>

namespace nodeloom {
namespace {

// Changes only A to Z, byte for byte, so the copy keeps its length and an offset found in it also
// fits the original. A conversion that resized characters would break the callers.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

// Finds the value of attribute `name` inside one tag's text (between "<tag" and ">").
// Returns the [begin, end) of the value within `tag`, or npos when absent.
std::pair<std::size_t, std::size_t> attributeValue(std::string_view tag, std::string_view lowerTag,
                                                   std::string_view name) {
  std::size_t at = 0;
  while ((at = lowerTag.find(name, at)) != std::string_view::npos) {
    // The name must follow a blank, so "content" is not found inside "data-content".
    const bool boundary = at > 0 && (lowerTag[at - 1] == ' ' || lowerTag[at - 1] == '\t' ||
                                     lowerTag[at - 1] == '\n' || lowerTag[at - 1] == '\r');
    std::size_t p = at + name.size();
    while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
    // A name without "=" is no match here; the search resumes after it.
    if (!boundary || p >= tag.size() || tag[p] != '=') {
      at += name.size();
      continue;
    }
    ++p;
    while (p < tag.size() && (tag[p] == ' ' || tag[p] == '\t')) ++p;
    if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
      const char quote = tag[p];
      const std::size_t end = tag.find(quote, p + 1);
      if (end == std::string_view::npos) return {std::string_view::npos, 0};
      // The quotes stay outside the range: for http-equiv in `<meta http-equiv="a"` the result is
      // {18, 19}. The caller reads the character before the range to learn which quote was used.
      return {p + 1, end};
    }
    std::size_t end = p;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '/') ++end;
    return {p, end};
  }
  return {std::string_view::npos, 0};
}

// Unlike attributeValue, this also accepts an attribute without a value. The tag text excludes its
// ">", so a name at the very end is treated as if ">" followed.
bool hasAttribute(std::string_view lowerTag, std::string_view name) {
  std::size_t at = 0;
  while ((at = lowerTag.find(name, at)) != std::string_view::npos) {
    const char before = at > 0 ? lowerTag[at - 1] : '<';
    const char after = at + name.size() < lowerTag.size() ? lowerTag[at + name.size()] : '>';
    if ((before == ' ' || before == '\t' || before == '\n') &&
        (after == '=' || after == ' ' || after == '>' || after == '/' || after == '\n'))
      return true;
    at += name.size();
  }
  return false;
}

}  // namespace

std::string sha256Source(std::string_view bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  // On input this is the buffer's capacity; GLib replaces it with the number of bytes written.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string out = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return out;
}

std::vector<std::string> inlineScripts(std::string_view html) {
  std::vector<std::string> scripts;
  const std::string lower = lowerAscii(html);
  std::size_t at = 0;
  while ((at = lower.find("<script", at)) != std::string::npos) {
    const std::size_t tagEnd = lower.find('>', at);
    if (tagEnd == std::string::npos) break;
    const std::string_view lowerTag = std::string_view(lower).substr(at, tagEnd - at);
    const std::size_t close = lower.find("</script", tagEnd);
    if (close == std::string::npos) break;
    // The body is cut from the original, with case and blanks kept, because the browser hashes the
    // exact text between the tags.
    if (!hasAttribute(lowerTag, "src")) scripts.emplace_back(html.substr(tagEnd + 1, close - tagEnd - 1));
    // Skips the 8 characters of "</script", so text inside a script's body is not searched for
    // further tags, even when the script has a src.
    at = close + 8;
  }
  return scripts;
}

std::string policyWithHashes(std::string_view configured, const std::vector<std::string>& hashSources) {
  if (hashSources.empty()) return std::string(configured);
  std::string extra;
  for (const auto& hash : hashSources) {
    // Pages may repeat a script; its hash is listed once. The quotes around each source keep one
    // from matching as part of another.
    if (extra.find(hash) != std::string::npos) continue;
    extra += ' ';
    extra += hash;
  }
  std::string policy(configured);
  // Find the script-src directive: at the start or after a ";", followed by a blank or the end.
  std::size_t at = 0;
  while ((at = policy.find("script-src", at)) != std::string::npos) {
    std::size_t before = at;
    while (before > 0 && policy[before - 1] == ' ') --before;
    const bool starts = before == 0 || policy[before - 1] == ';';
    const std::size_t after = at + 10;
    // Keeps "script-src-elem" from being taken for this directive.
    const bool ends = after == policy.size() || policy[after] == ' ' || policy[after] == ';';
    if (starts && ends) {
      std::size_t end = policy.find(';', at);
      if (end == std::string::npos) end = policy.size();
      while (end > at && policy[end - 1] == ' ') --end;
      // Inserted after the last source, before trailing blanks: "script-src 'self' ; img-src *"
      // becomes "script-src 'self' 'sha256-A' ; img-src *". The extra text brings its own leading
      // space.
      policy.insert(end, extra);
      return policy;
    }
    at = after;
  }
  return policy + "; script-src" + extra;
}

std::string writePolicyIntoPage(std::string_view html, std::string_view policy) {
  const std::string lower = lowerAscii(html);
  std::size_t at = 0;
  while ((at = lower.find("<meta", at)) != std::string::npos) {
    const std::size_t tagEnd = lower.find('>', at);
    if (tagEnd == std::string::npos) break;
    const std::string_view tag = html.substr(at, tagEnd - at);
    const std::string_view lowerTag = std::string_view(lower).substr(at, tagEnd - at);
    const auto [eqBegin, eqEnd] = attributeValue(tag, lowerTag, "http-equiv");
    if (eqBegin != std::string_view::npos && lowerTag.substr(eqBegin, eqEnd - eqBegin) == "content-security-policy") {
      const auto [begin, end] = attributeValue(tag, lowerTag, "content");
      // Without a readable content value there is nothing to replace, so the page comes back
      // unchanged.
      if (begin == std::string_view::npos) break;
      // Escaped for the quote that encloses it (an unquoted value gets double quotes), so the
      // value can neither end the attribute early nor start a character reference of its own.
      const char given = begin > 0 ? tag[begin - 1] : '"';
      const char quote = given == '\'' ? '\'' : '"';
      std::string escaped;
      for (char c : policy) {
        if (c == '&')
          escaped += "&amp;";
        else if (c == '<')
          escaped += "&lt;";
        else if (c == '>')
          escaped += "&gt;";
        else if (c == quote)
          escaped += quote == '"' ? "&quot;" : "&#39;";
        else
          escaped += c;
      }
      // The range counts from the start of the tag, so the tag's own offset is added to reach the
      // place in the page.
      std::string out(html.substr(0, at + begin));
      if (given != '"' && given != '\'') {
        // An unquoted value is replaced by a quoted one.
        out += '"';
        out += escaped;
        out += '"';
      } else {
        out += escaped;
      }
      out += html.substr(at + end);
      return out;
    }
    at = tagEnd;
  }
  return std::string(html);
}

std::string finalPolicyForPage(std::string_view configured, const std::vector<std::string>& storeScriptHashes,
                               std::string_view html) {
  std::vector<std::string> hashes = storeScriptHashes;
  // Hashes cover the scripts as they are now; changing a script's text after this call would make
  // the browser block it.
  for (const auto& script : inlineScripts(html)) hashes.push_back(sha256Source(script));
  return policyWithHashes(configured, hashes);
}

}  // namespace nodeloom

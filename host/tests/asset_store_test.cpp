/*
 * Checks how a store of Brotli-packed assets answers request paths, and the two helpers that
 * decode percent escapes and choose a content type. The fixture compresses short bodies into
 * memory it owns and lists them as entries whose paths start with a slash; the tests build a store
 * from that list and expect keys without the slash. Each lookup also gets a stream, which must
 * receive a notice when a fallback is served and stay empty on a direct hit.
 */
#include "asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <deque>
#include <sstream>

namespace nodeloom {
namespace {

std::string compress(const std::string& body) {
  std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
  // In and out: the encoder reads the buffer's capacity here and leaves the number of bytes it
  // wrote, so the resize must come after the call.
  std::size_t size = out.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                        reinterpret_cast<const uint8_t*>(body.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A small store: the page, a folder with its own index, a page reached by its name, a script.
class AssetLookup : public ::testing::Test {
 protected:
  AssetLookup() {
    add("/index.html", "<html>skeleton</html>");
    add("/guide/index.html", "<html>guide</html>");
    add("/about.html", "<html>about</html>");
    add("/static/app.js", "console.log(1)");
    add("/a b.txt", "spaced");
  }
  void add(const char* path, const std::string& body) {
    const std::string& stored = bodies.emplace_back(compress(body));  // a deque keeps addresses stable
    // The entry points into the string held by the deque, so bodies must live as long as packed is
    // used. The two lengths are the packed size, then the unpacked size.
    packed.push_back({path, reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), body.size()});
  }
  std::deque<std::string> bodies;
  std::vector<PackedAsset> packed;
};

TEST_F(AssetLookup, PathsAndFallbacks) {
  AssetStore store(packed);
  struct Case {
    const char* request;
    const char* servedKey;
    const char* type;
    bool notice;
  };
  // The first five requests name an entry directly, with an empty path counting as "/" and "%20"
  // decoded before the match. The last three need a fallback: "/about" gains ".html", "/guide/"
  // gains its index, and "/no/such" ends at the root page.
  const Case cases[] = {
      {"/", "index.html", "text/html", false},
      {"", "index.html", "text/html", false},
      {"/index.html", "index.html", "text/html", false},
      {"/static/app.js", "static/app.js", "text/javascript", false},
      {"/a%20b.txt", "a b.txt", "text/plain", false},
      {"/about", "about.html", "text/html", true},
      {"/guide/", "guide/index.html", "text/html", true},
      {"/no/such", "index.html", "text/html", true},
  };
  for (const auto& c : cases) {
    std::ostringstream notices;
    const auto asset = store.lookup(c.request, notices);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->path, c.servedKey) << c.request;
    EXPECT_EQ(asset->contentType, c.type) << c.request;
    const std::string text = notices.str();
    if (c.notice) {
      // Exactly one notice, naming the path and the fallback.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.request;
      EXPECT_NE(text.find(c.servedKey), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "") << c.request;
    }
  }
  std::ostringstream notices;
  EXPECT_EQ(store.lookup("/no/such", notices)->body, "<html>skeleton</html>");
  EXPECT_NE(notices.str().find("no/such"), std::string::npos);
}

TEST_F(AssetLookup, FailsWhenEvenTheSkeletonIsMissing) {
  // The constructor adds "/index.html" first, so the first entry is the page that unknown paths
  // fall back to. Adding another entry before it would break this test.
  packed.erase(packed.begin());
  AssetStore store(packed);
  std::ostringstream notices;
  EXPECT_FALSE(store.lookup("/nothing", notices));
  EXPECT_NE(notices.str().find("nothing"), std::string::npos);
}

TEST(DecodePercent, KeepsMalformedEscapes) {
  EXPECT_EQ(decodePercent("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(decodePercent("/100%"), "/100%");
  // "%zz" has no hex digits and "%4" is one digit short, so both stay as they were typed.
  EXPECT_EQ(decodePercent("/%zz%4"), "/%zz%4");
}

TEST(ContentType, ByKind) {
  EXPECT_EQ(contentTypeFor("index.html", "<html>"), "text/html");
  EXPECT_EQ(contentTypeFor("static/index.css", ""), "text/css");
  EXPECT_EQ(contentTypeFor("static/index.js", ""), "text/javascript");
  EXPECT_EQ(contentTypeFor("index.txt", ""), "text/plain");
  EXPECT_EQ(contentTypeFor("favicon.png", ""), "image/png");
  // With no extension in the name, the PNG signature at the start of the body decides.
  EXPECT_EQ(contentTypeFor("picture", "\x89PNG\r\n\x1a\n...."), "image/png");
}

}  // namespace
}  // namespace nodeloom

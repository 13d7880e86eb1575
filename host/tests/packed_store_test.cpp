// Checks of the store the build packed from the real bundle and icons.
#include <gtest/gtest.h>
#include <span>
#include <sstream>

#include "asset_store.h"
#include "config.h"
#include "packed_assets.h"
#include "security_policy.h"

namespace nodeloom {
namespace {

// Built on the first call and shared by the tests below, over the whole generated table.
const AssetStore& store() {
  static const AssetStore instance(std::span(kPackedAssets, kPackedAssetCount));
  return instance;
}

// Searches the raw table, where paths keep their leading slash, unlike the store's keys. Returns
// null when the path is absent.
const PackedAsset* entry(std::string_view path) {
  for (std::size_t i = 0; i < kPackedAssetCount; ++i)
    if (path == kPackedAssets[i].path) return &kPackedAssets[i];
  return nullptr;
}

// Width, height and colour type from a PNG's header chunk.
struct PngHeader {
  unsigned width, height, colourType;
};
PngHeader pngHeader(const std::string& png) {
  // PNG stores numbers with the highest byte first, so 00 00 02 00 reads as 512. The cast to
  // uint8_t keeps bytes of 0x80 and above from turning negative where char is signed.
  auto be32 = [&](std::size_t at) {
    return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
           (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
  };
  // The signature takes 8 bytes, then the chunk's length and type take 4 each, so the width starts
  // at 16 and the height at 20. The bit depth is at 24 and the colour type at 25. The input needs
  // at least 26 bytes.
  return {be32(16), be32(20), unsigned(uint8_t(png[25]))};
}

TEST(PackedStore, IconsHaveTheirSizesAndOneSharedBody) {
  const auto* favicon = entry("/favicon.png");
  const auto* icon512 = entry("/icon-512.png");
  ASSERT_TRUE(favicon && icon512);
  // Compares pointers, not contents: both entries must refer to the same packed bytes, so the
  // image is stored once.
  EXPECT_EQ(favicon->brotli, icon512->brotli);
  EXPECT_EQ(store().body("favicon.png"), store().body("icon-512.png"));

  struct Case {
    const char* key;
    unsigned size, colourType;  // 2 = RGB, 6 = RGBA
  };
  for (const Case c : {Case{"favicon.png", 512, 2}, Case{"icon-192.png", 192, 2}, Case{"app-icon.png", 128, 6}}) {
    std::ostringstream notices;
    const auto asset = store().lookup(std::string("/") + c.key, notices);
    ASSERT_TRUE(asset) << c.key;
    EXPECT_EQ(asset->contentType, "image/png");
    const PngHeader header = pngHeader(asset->body);
    EXPECT_EQ(header.width, c.size) << c.key;
    EXPECT_EQ(header.height, c.size) << c.key;
    EXPECT_EQ(header.colourType, c.colourType) << c.key;
  }
  EXPECT_EQ(kWindowIconRgbaSize, 4096u);
}

TEST(PackedStore, PagesAndScripts) {
  // One stream serves the lookups in this test and must be empty at the end. That shows the page,
  // the 404 page and the scripts were found directly, since a fallback would have left a notice.
  std::ostringstream notices;
  const auto page = store().lookup("/", notices);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->path, "index.html");
  EXPECT_NE(page->body.find("class=\"workspace-root\""), std::string::npos);
  EXPECT_NE(page->body.find("http-equiv=\"Content-Security-Policy\""), std::string::npos);

  const auto notFound = store().lookup("/404.html", notices);
  ASSERT_TRUE(notFound);
  for (const char* text : {"<title>404: This page could not be found.</title>", ">404<", "This page could not be found."})
    EXPECT_NE(notFound->body.find(text), std::string::npos) << text;

  const auto scripts = store().scriptKeys();
  // Without this, an empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(scripts.empty());
  for (const auto& key : scripts) {
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(key.rfind("static/", 0), 0u) << key;
    // Keys have no leading slash, so one is added to form a request path.
    EXPECT_EQ(store().lookup("/" + key, notices)->contentType, "text/javascript");
  }
  EXPECT_EQ(notices.str(), "");
}

}  // namespace
}  // namespace nodeloom

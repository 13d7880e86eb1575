/*
 * Checks two sets of rules that work on plain strings: what to do with a navigation, and which
 * name a download is saved under. A navigation is judged by its URI together with what started it.
 * A download name is first made safe for a single folder entry, then numbered until it is free;
 * the tests pass in their own existence check, so no disk is touched.
 */
#include "navigation.h"

#include <gtest/gtest.h>
#include <set>

#include "download_name.h"

namespace nodeloom {
namespace {

TEST(Navigation, StaysInTheProgramsOrigin) {
  using enum NavigationVerdict;
  using enum NavigationKind;
  struct Case {
    const char* uri;
    NavigationKind kind;
    NavigationVerdict expected;
  };
  // The URI alone does not settle the verdict: the same https address opens externally after a
  // click or for a new window, but is refused otherwise, and a blob address is downloaded unless
  // it asks for a new window. Schemes match in either case, as "HTTP:" shows.
  const Case cases[] = {
      {"nodeloom://app/index.html", Other, Allow},
      {"nodeloom://app.evil/index.html", Other, Refuse},
      {"blob:nodeloom://app/1234", Other, Download},  // a download link, or a script leaving the page
      {"blob:nodeloom://app/1234", LinkClick, Download},
      {"data:text/plain,hi", Other, Download},
      {"about:blank", Other, Refuse},
      {"about:blank", LinkClick, Refuse},
      {"https://example.com/", LinkClick, OpenExternally},
      {"HTTP://example.com/", LinkClick, OpenExternally},
      {"mailto:a@example.com", LinkClick, OpenExternally},
      {"tel:+123", LinkClick, OpenExternally},
      {"https://example.com/", Other, Refuse},  // a script cannot move the view away
      {"file:///etc/passwd", LinkClick, Refuse},
      {"https://example.com/", NewWindow, OpenExternally},
      {"blob:nodeloom://app/1234", NewWindow, Refuse},  // never a second window
      {"javascript:alert(1)", LinkClick, Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyNavigation(c.uri, c.kind), c.expected) << c.uri;
}

TEST(Navigation, OwnOrigin) {
  EXPECT_TRUE(isOwnOrigin("nodeloom://app/index.html"));
  EXPECT_TRUE(isOwnOrigin("nodeloom://app"));
  // "apple" begins with "app", so comparing only the start of the address is not enough; the host
  // has to end there.
  EXPECT_FALSE(isOwnOrigin("nodeloom://apple/index.html"));
  EXPECT_FALSE(isOwnOrigin("https://app/index.html"));
}

TEST(DownloadName, FirstFreeName) {
  const std::set<std::string> taken = {"/d/report.txt", "/d/report (1).txt", "/d/notes", "/d/.env"};
  // Receives the full path with the folder, not the bare name.
  const auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(firstFreeDownloadName("/d", "map.nloom", exists), "/d/map.nloom");
  // Both "report.txt" and "report (1).txt" are taken, so counting goes on to 2.
  EXPECT_EQ(firstFreeDownloadName("/d", "report.txt", exists), "/d/report (2).txt");
  EXPECT_EQ(firstFreeDownloadName("/d/", "notes", exists), "/d/notes (1)");
  // A leading dot does not start an extension, so the number goes after the whole name.
  EXPECT_EQ(firstFreeDownloadName("/d", ".env", exists), "/d/.env (1)");
  // Each slash becomes an underscore, so the name cannot leave the folder.
  EXPECT_EQ(firstFreeDownloadName("/d", "../../etc/report.txt", exists), "/d/.._.._etc_report.txt");
  EXPECT_EQ(firstFreeDownloadName("/d", "", exists), "/d/download");
  // A numbered name still fits the limit: the stem gives way, the extension stays.
  const std::string longest = std::string(249, 'a') + ".nloom";
  const auto numbered = [&](const std::string& p) { return p == "/d/" + longest; };
  // The name has 249 + 6 = 255 bytes. The suffix " (1)" needs 4, so the stem shrinks to 245.
  EXPECT_EQ(firstFreeDownloadName("/d", longest, numbered), "/d/" + std::string(245, 'a') + " (1).nloom");
}

TEST(DownloadName, SafeName) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const std::string cjk = "\xE8\xAA\x9E";  // one three-byte character
  std::string manyCjk;
  for (int i = 0; i < 100; ++i) manyCjk += cjk;
  std::string fitCjk;
  // 84 characters of 3 bytes make 252, and ".md" brings the name to exactly 255; one more
  // character would pass the limit.
  for (int i = 0; i < 84; ++i) fitCjk += cjk;
  // Control characters are dropped, the two-byte C1 one as a whole, while each of the four invalid
  // bytes gets its own replacement character. An empty name and ".." give way to the fallback. An
  // extension longer than the limit allows is cut like the rest: 2 + 253 = 255.
  const Case cases[] = {
      {"slashes and a control character", "a/b\\c\x01.txt", "a_b_c.txt"},
      {"tab, DEL and C1", "x\ty\x7Fz\xC2\x85.md", "xyz.md"},
      {"bytes that are not UTF-8", "a\xFF\xED\xA0\x80" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"empty", "", "fallback.nloom"},
      {"dot-dot", "..", "fallback.nloom"},
      {"ordinary", "plan (2).nloom", "plan (2).nloom"},
      {"ASCII over 255", std::string(300, 'a') + ".nloom", std::string(249, 'a') + ".nloom"},
      {"cut on a character boundary", manyCjk + ".md", fitCjk + ".md"},
      {"an over-long extension is not kept", "x." + std::string(300, 'b'), "x." + std::string(253, 'b')},
  };
  for (const auto& c : cases) {
    const std::string safe = safeDownloadName(c.input, "fallback.nloom");
    EXPECT_EQ(safe, c.expected) << c.name;
    EXPECT_LE(safe.size(), kMaxFileNameBytes) << c.name;
  }
}

}  // namespace
}  // namespace nodeloom

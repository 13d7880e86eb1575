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
  const Case cases[] = {
      {"nodeloom://app/index.html", Other, Allow},
      {"nodeloom://app.evil/index.html", Other, Refuse},
      {"blob:nodeloom://app/1234", Other, Allow},
      {"data:text/plain,hi", Other, Allow},
      {"about:blank", Other, Allow},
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
  EXPECT_FALSE(isOwnOrigin("nodeloom://apple/index.html"));
  EXPECT_FALSE(isOwnOrigin("https://app/index.html"));
}

TEST(DownloadName, FirstFreeName) {
  const std::set<std::string> taken = {"/d/report.txt", "/d/report (1).txt", "/d/notes", "/d/.env"};
  const auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(firstFreeDownloadName("/d", "map.nloom", exists), "/d/map.nloom");
  EXPECT_EQ(firstFreeDownloadName("/d", "report.txt", exists), "/d/report (2).txt");
  EXPECT_EQ(firstFreeDownloadName("/d/", "notes", exists), "/d/notes (1)");
  EXPECT_EQ(firstFreeDownloadName("/d", ".env", exists), "/d/.env (1)");
  EXPECT_EQ(firstFreeDownloadName("/d", "../../etc/report.txt", exists), "/d/report (2).txt");
  EXPECT_EQ(firstFreeDownloadName("/d", "", exists), "/d/download");
}

}  // namespace
}  // namespace nodeloom

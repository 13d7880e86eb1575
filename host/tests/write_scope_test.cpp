#include "write_scope.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "glob.h"
#include "temp_dir.h"

namespace nodeloom {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

TEST(Glob, MatchesWithTheScopeOptions) {
  struct Case {
    const char* pattern;
    const char* path;
    bool expected;
  };
  const Case cases[] = {
      {"/home/u/*", "/home/u/map.nloom", true},
      {"/home/u/*", "/home/u/sub/map.nloom", false},    // "*" never crosses "/"
      {"/home/u/*", "/home/u/.hidden", false},          // a leading dot needs a literal dot
      {"/home/u/?hidden", "/home/u/.hidden", false},
      {"/home/u/[.]hidden", "/home/u/.hidden", false},
      {"/home/u/.*", "/home/u/.hidden", true},
      {"/home/u/*", "/home/u/a.b.c", true},             // dots inside a name are ordinary
      {"/home/u/Documents/*", "/home/u/documents/x", false},  // letters keep their case
      {"/home/u/[a-c]*", "/home/u/b.txt", true},
      {"/home/u/[a-c]*", "/home/u/B.txt", false},
      {"/home/u/[!a-c]*", "/home/u/B.txt", true},
      {"/home/u/*", "/home/u", false},
      {"/home/u/[*]", "/home/u/*", true},
      {"/home/u/[*]", "/home/u/x", false},
      {"/home/u/[", "/home/u/[", true},                 // an unterminated class is a literal
  };
  for (const auto& c : cases) EXPECT_EQ(globMatch(c.pattern, c.path), c.expected) << c.pattern << " vs " << c.path;
}

TEST(Glob, EscapedPathMatchesOnlyItself) {
  const std::string path = "/home/u/[draft] *?.nloom";
  EXPECT_TRUE(globMatch(escapeGlob(path), path));
  EXPECT_FALSE(globMatch(escapeGlob(path), "/home/u/d draft.nloom"));
  EXPECT_FALSE(globMatch(escapeGlob(path), "/home/u/[draft] xy.nloom"));
}

TEST(NormalizePath, DropsDotsAndDoubledSeparators) {
  EXPECT_EQ(normalizePath("/home//u/./Documents/x.nloom"), "/home/u/Documents/x.nloom");
  EXPECT_EQ(normalizePath("/home/u/../x"), "/home/u/../x");
  EXPECT_EQ(normalizePath("/"), "/");
}

// A home folder with Documents, Desktop and Downloads, a subfolder and a folder outside it. Folders
// whose names differ from the scope's only in case exist too, as they may on a real disk.
class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto folder : {"home/Documents/sub", "home/Desktop", "home/Downloads", "home/DOCUMENTS", "HOME", "outside"})
      fs::create_directories(dir.path() / folder);
    writeFile(dir / "home/Documents/map.nloom", "existing");
    for (auto folder : {"home/Documents", "home/Desktop", "home/Downloads", "home"})
      scope.addFolderFiles(dir / folder);
  }
  bool allowed(const std::string& relative) { return scope.check(dir / relative).target.has_value(); }

  TempDir dir;
  WriteScope scope;
};

TEST_F(ScopeTest, FolderPatterns) {
  struct Case {
    const char* name;
    std::string path;
    bool expected;
  };
  const Case cases[] = {
      {"file in Documents", "home/Documents/map.nloom", true},
      {"file in Desktop", "home/Desktop/map.nloom", true},
      {"file in Downloads", "home/Downloads/map.nloom", true},
      {"file in home", "home/map.nloom", true},
      {"file in a subfolder", "home/Documents/sub/map.nloom", false},
      {"hidden file in home", "home/.profile", false},
      {"folder named in another case", "home/DOCUMENTS/map.nloom", false},
      {"home named in another case", "HOME/map.nloom", false},
      {"folder outside", "outside/map.nloom", false},
      {"dot components", "home/./Documents//map.nloom", true},
      // The file exists, so a ".." that is resolved instead of refused would land in scope.
      {"dot-dot back into scope", "home/Documents/sub/../map.nloom", false},
      {"trailing slash", "home/Documents/map.nloom/", false},
      {"trailing dot", "home/Documents/.", false},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.expected) << c.name;
}

TEST_F(ScopeTest, ErrorsNameThePath) {
  const std::string outside = dir / "outside/map.nloom";
  EXPECT_NE(scope.check(outside).error.find(outside), std::string::npos);
  const std::string dotdot = dir / "home/../home/map.nloom";
  EXPECT_NE(scope.check(dotdot).error.find(dotdot), std::string::npos);
  EXPECT_FALSE(scope.check("relative/map.nloom").target);

  // A NUL byte is refused, not cut off: the path up to it would be in scope.
  const std::string withNul = dir / "home/map.nloom" + std::string("\0/../../outside/x", 17);
  const auto decision = scope.check(withNul);
  EXPECT_FALSE(decision.target);
  EXPECT_NE(decision.error.find("NUL"), std::string::npos);
  EXPECT_NE(decision.error.find("map.nloom\\0/../"), std::string::npos) << decision.error;
}

TEST_F(ScopeTest, DialogGrantsKeepTheirCase) {
  scope.addExactPath(dir / "outside/plan.nloom");
  writeFile(dir / "outside/PLAN.NLOOM", "x");
  EXPECT_TRUE(allowed("outside/plan.nloom"));
  EXPECT_FALSE(allowed("outside/PLAN.NLOOM"));
  EXPECT_FALSE(allowed("outside/Plan.nloom"));
}

TEST_F(ScopeTest, AFolderSwappedForALinkAfterStartLetsNothingOut) {
  fs::remove_all(dir.path() / "home/Desktop");
  fs::create_directory_symlink(dir / "outside", dir / "home/Desktop");
  EXPECT_FALSE(allowed("home/Desktop/new.nloom"));
  writeFile(dir / "outside/old.nloom", "x");
  EXPECT_FALSE(allowed("home/Desktop/old.nloom"));
}

TEST_F(ScopeTest, DialogPathsAreExactWithGlobCharactersLiteral) {
  const std::string chosen = dir / "home/Documents/sub/[v*] map";
  scope.addExactPath(chosen);
  EXPECT_TRUE(scope.check(chosen).target);
  EXPECT_FALSE(allowed("home/Documents/sub/v map"));
  EXPECT_FALSE(allowed("home/Documents/sub/[vx] map"));
  scope.addExactPath(dir / "home/.hidden.nloom");
  EXPECT_TRUE(allowed("home/.hidden.nloom"));
}

TEST_F(ScopeTest, SymbolicLinksAreJudgedByWhereTheyLead) {
  writeFile(dir / "outside/secret.txt", "x");
  fs::create_symlink(dir / "outside/secret.txt", dir / "home/Documents/link.nloom");
  EXPECT_FALSE(allowed("home/Documents/link.nloom"));

  // A link inside the scope pointing to a file inside it writes to the file itself.
  writeFile(dir / "home/Documents/real.nloom", "x");
  fs::create_symlink(dir / "home/Documents/real.nloom", dir / "home/alias.nloom");
  EXPECT_EQ(scope.check(dir / "home/alias.nloom").target, fs::canonical(dir / "home/Documents/real.nloom").string());

  // A link to a folder outside does not make its files writable.
  fs::create_directory_symlink(dir / "outside", dir / "home/Documents/out");
  writeFile(dir / "outside/b.nloom", "x");
  EXPECT_FALSE(allowed("home/Documents/out/b.nloom"));
}

TEST_F(ScopeTest, DialogPathThroughALinkedFolderStaysWritableOnceItExists) {
  fs::create_directory_symlink(dir / "outside", dir / "home/Documents/linked");
  const std::string chosen = dir / "home/Documents/linked/map.nloom";
  scope.addExactPath(chosen);
  EXPECT_TRUE(scope.check(chosen).target);  // new file: tested as named
  writeFile(chosen, "saved");
  EXPECT_TRUE(scope.check(chosen).target);  // existing file: tested by its canonical path
}

TEST_F(ScopeTest, DroppedFilesAndFolders) {
  writeFile(dir / "outside/dropped.nloom", "x");
  fs::create_directories(dir / "outside/folder/inner");
  scope.addDropped(dir / "outside/dropped.nloom");
  scope.addDropped(dir / "outside/folder");
  EXPECT_TRUE(allowed("outside/dropped.nloom"));
  EXPECT_FALSE(allowed("outside/other.nloom"));
  EXPECT_TRUE(allowed("outside/folder/new.nloom"));
  EXPECT_FALSE(allowed("outside/folder/inner/new.nloom"));
}

}  // namespace
}  // namespace nodeloom

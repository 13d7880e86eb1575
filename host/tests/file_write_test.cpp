#include "file_write.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace nodeloom {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

mode_t modeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileContents, WritesUtf8AndLeavesNoTrailingBytes) {
  TempDir dir;
  const std::string path = dir / "map.nloom";
  writeFile(path, std::string(1000, 'x'));
  ASSERT_EQ(replaceFileContents(path, "{\"text\":\"日本語\"}"), std::nullopt);
  EXPECT_EQ(readFile(path), "{\"text\":\"日本語\"}");
  EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left behind
}

TEST(ReplaceFileContents, KeepsPermissionsOrUsesTheMask) {
  TempDir dir;
  const std::string existing = dir / "old.nloom";
  writeFile(existing, "old");
  chmod(existing.c_str(), 0640);
  ASSERT_EQ(replaceFileContents(existing, "new"), std::nullopt);
  EXPECT_EQ(modeOf(existing), 0640u);

  const mode_t previous = umask(027);
  const std::string fresh = dir / "new.nloom";
  const auto error = replaceFileContents(fresh, "new");
  umask(previous);
  ASSERT_EQ(error, std::nullopt);
  EXPECT_EQ(modeOf(fresh), 0640u);  // 0666 less 027
}

TEST(ReplaceFileContents, InjectedFailuresLeaveTheOldFileExactlyAsItWas) {
  struct Case {
    const char* name;
    FileCalls calls;
    const char* reason;
  };
  auto calls = FileCalls::system();
  auto fullDisk = calls;
  int writes = 0;
  // The first chunk goes out, then the disk is full: a half-written temporary file.
  fullDisk.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
    if (writes++ == 0) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
  };
  auto failingFlush = calls;
  failingFlush.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  auto failingRename = calls;
  failingRename.rename = [](const char*, const char*) {
    errno = EXDEV;
    return -1;
  };
  const Case cases[] = {
      {"disk full mid-write", fullDisk, "No space left on device"},
      {"flush fails", failingFlush, "Input/output error"},
      {"rename fails", failingRename, "Invalid cross-device link"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "map.nloom";
    writeFile(path, "the old contents");
    writes = 0;
    const auto error = replaceFileContents(path, std::string(4096, 'n'), c.calls);
    ASSERT_TRUE(error) << c.name;
    EXPECT_NE(error->find(path), std::string::npos) << c.name;
    EXPECT_NE(error->find(c.reason), std::string::npos) << c.name << ": " << *error;
    EXPECT_EQ(readFile(path), "the old contents") << c.name;
    EXPECT_EQ(entriesIn(dir.path()), 1u) << c.name;
  }
}

TEST(ReplaceFileContents, SystemErrorsNameThePathAndReason) {
  TempDir dir;
  const std::string missingFolder = dir / "missing/map.nloom";
  auto error = replaceFileContents(missingFolder, "x");
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "Failed to write " + missingFolder + ": No such file or directory");

  fs::create_directory(dir / "folder.nloom");
  error = replaceFileContents(dir / "folder.nloom", "x");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Is a directory"), std::string::npos);
}

TEST(ReplaceFileContents, ReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the injected failures cover this path";
  TempDir dir;
  fs::create_directory(dir / "locked");
  const std::string path = dir / "locked/map.nloom";
  writeFile(path, "old");
  chmod((dir / "locked").c_str(), 0555);
  const auto error = replaceFileContents(path, "new");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Permission denied"), std::string::npos);
  EXPECT_EQ(readFile(path), "old");
}

}  // namespace
}  // namespace nodeloom

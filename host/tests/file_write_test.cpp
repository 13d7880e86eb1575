/*
 * Runs replaceFileContents on real files in temporary folders and checks the target's contents and
 * mode, the error text, and what remains in the folder. The new contents go to a temporary file
 * beside the target, which is then renamed over it, so several tests count folder entries to see
 * that no temporary file stays. The function returns nullopt on success and a message on failure.
 * Failures that are hard to cause for real are injected through a copy of FileCalls with one call
 * replaced. The UTF-8 check and the UTF-16 length are tested here too.
 */
#include "file_write.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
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
  // Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits.
  return info.st_mode & 07777;
}

std::size_t entriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileContents, WritesUtf8AndLeavesNoTrailingBytes) {
  TempDir dir;
  const std::string path = dir / "map.nloom";
  // The old contents are far longer than the new ones, so bytes left over from them would show in
  // the comparison.
  writeFile(path, std::string(1000, 'x'));
  ASSERT_EQ(replaceFileContents(path, "{\"text\":\"日本語\"}"), std::nullopt);
  EXPECT_EQ(readFile(path), "{\"text\":\"日本語\"}");
  EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left behind
}

TEST(ReplaceFileContents, KeepsPermissionsOrUsesTheMask) {
  TempDir dir;
  const std::string existing = dir / "old.nloom";
  writeFile(existing, "old");
  // Set explicitly so that the expected mode does not depend on the mask the tests run under. The
  // rename puts a new file in place, so the old mode has to be carried over to it.
  chmod(existing.c_str(), 0640);
  ASSERT_EQ(replaceFileContents(existing, "new"), std::nullopt);
  EXPECT_EQ(modeOf(existing), 0640u);

  const mode_t previous = umask(027);
  const std::string fresh = dir / "new.nloom";
  const auto error = replaceFileContents(fresh, "new");
  // The mask belongs to the whole process, and a failed ASSERT returns from the test at once.
  // Restoring it before the check keeps later tests unaffected.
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
  // Declared outside the lambda, which captures it by reference: the copies of fullDisk in the
  // table share this one counter, and the loop resets it for each case.
  int writes = 0;
  // The first chunk goes out, then the disk is full: a half-written temporary file.
  fullDisk.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
    // A short write counts as success, so the caller has to come back with the rest: 2048 of the
    // 4096 bytes go out, and the second call fails.
    if (writes++ == 0) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
  };
  auto failingFlush = calls;
  // The old file survives this failure only if the flush happens before the rename.
  failingFlush.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  auto failingRename = calls;
  failingRename.renameat = [](int, const char*, int, const char*) {
    errno = EXDEV;
    return -1;
  };
  auto noRoom = calls;
  // Stands for asking for the space up front. The size in the expected message, 4096, is the
  // length of the new contents.
  noRoom.reserve = [](int, off_t) {
    errno = ENOSPC;
    return -1;
  };
  const Case cases[] = {
      {"disk full mid-write", fullDisk, "No space left on device"},
      {"flush fails", failingFlush, "Input/output error"},
      {"rename fails", failingRename, "Invalid cross-device link"},
      {"no room for the whole file", noRoom, "No space left on device; the save needs 4096 bytes free"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "map.nloom";
    writeFile(path, "the old contents");
    writes = 0;
    const auto error = replaceFileContents(path, std::string(4096, 'n'), c.calls);
    ASSERT_TRUE(error) << c.name;
    // The message has to name the target path the caller gave, not just the system's reason.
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

  // A folder sits where the file should go, so the target exists but cannot be replaced by a file.
  fs::create_directory(dir / "folder.nloom");
  error = replaceFileContents(dir / "folder.nloom", "x");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Is a directory"), std::string::npos);
}

TEST(ReplaceFileContents, RefusesWhatItMustNotReplace) {
  TempDir dir;
  fs::create_directories(dir / "scope");
  fs::create_directories(dir / "outside");
  writeFile(dir / "outside/target.nloom", "outside");

  struct Case {
    const char* name;
    std::function<void(const std::string&)> arrange;  // given the target's path
    const char* reason;
  };
  // Each case puts something at the target that a plain rename could replace without complaint,
  // since rename needs write permission on the folder and not on the file. The refusals therefore
  // have to come from checks made beforehand. The pipe has no reader, so a blocking open for
  // writing would hang the test.
  const Case cases[] = {
      {"read-only file", [](const std::string& p) { writeFile(p, "old"); chmod(p.c_str(), 0444); },
       "the file is read-only"},
      // The scope test follows a link at the end; one that appears after it is not written through.
      {"link put in place after the test", [&](const std::string& p) { fs::create_symlink(dir / "outside/target.nloom", p); },
       "the file is a symbolic link"},
      {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
  };
  for (const auto& c : cases) {
    // The case name becomes the file name, which is how the checks after the loop find "read-only
    // file.nloom".
    const std::string path = dir / ("scope/" + std::string(c.name) + ".nloom");
    c.arrange(path);
    const auto error = replaceFileContents(path, "new");
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(*error, "Failed to write " + path + ": " + c.reason);
  }
  EXPECT_EQ(readFile(dir / "scope/read-only file.nloom"), "old");
  EXPECT_EQ(readFile(dir / "outside/target.nloom"), "outside");
  // The three entries are the read-only file, the link and the pipe themselves.
  EXPECT_EQ(entriesIn(dir / "scope"), 3u);  // no temporary file left
}

TEST(ReplaceFileContents, AFolderSwappedForALinkAfterTheTestLetsNothingOut) {
  // The scope test judged scope/Documents; before the write, it became a link to another folder.
  TempDir dir;
  fs::create_directories(dir / "scope/Documents");
  fs::create_directories(dir / "outside");
  const std::string target = dir / "scope/Documents/map.nloom";
  // The target string stays the same, but its parent now leads to the other folder. Checking only
  // the last part of the path would miss this.
  fs::remove(dir / "scope/Documents");
  fs::create_directory_symlink(dir / "outside", dir / "scope/Documents");
  const auto error = replaceFileContents(target, "new");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("not a plain folder"), std::string::npos) << *error;
  EXPECT_EQ(entriesIn(dir / "outside"), 0u);
}

TEST(ReplaceFileContents, TheLongestLegalNameSaves) {
  TempDir dir;
  for (std::size_t length : {248u, 255u}) {
    // The extension takes 6 bytes, so 249 + 6 gives 255, the longest file name common Linux file
    // systems accept. A temporary name made by adding to the full target name would be too long.
    const std::string path = dir / std::string(length - 6, 'n').append(".nloom");
    ASSERT_EQ(replaceFileContents(path, "long"), std::nullopt) << length;
    EXPECT_EQ(readFile(path), "long");
  }
  // The prefix must stay short however long the target name is; the 6 stands for the ending that
  // follows it, like "abc123" in the next test.
  EXPECT_LE(temporaryNamePrefix(std::string(255, 'n')).size() + 6, 64u);
}

TEST(ReplaceFileContents, RemovesTheTargetsLeftoversOnly) {
  TempDir dir;
  const std::string path = dir / "map.nloom";
  // Leftovers are told apart by this prefix, which differs from one target name to another, so the
  // file for "other.nloom" must survive.
  const std::string leftover = dir / (temporaryNamePrefix("map.nloom") + "abc123");
  const std::string busy = dir / (temporaryNamePrefix("map.nloom") + "xyz789");
  const std::string otherTarget = dir / (temporaryNamePrefix("other.nloom") + "abc123");
  for (const auto& p : {leftover, busy, otherTarget}) writeFile(p, std::string(1000, 'x'));
  // Another process's save in progress holds a lock on its temporary file.
  const int held = open(busy.c_str(), O_RDONLY);
  // flock belongs to the open file and not to the process, so a second open of the same file in
  // this process meets the lock just as another process would.
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  ASSERT_EQ(replaceFileContents(path, "saved"), std::nullopt);
  // Closing the descriptor releases the lock, so it must stay open until the save is done.
  close(held);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(otherTarget));
  EXPECT_EQ(readFile(path), "saved");
}

TEST(IsValidUtf8, AcceptsTextAndNulButNotBrokenSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  };
  // The NUL case passes its length, because the literal would otherwise end at the NUL. Among the
  // rejected bytes, ED A0 80 would decode to U+D800, C0 AF to "/" in two bytes where one is
  // enough, and F4 90 80 80 to U+110000.
  const Case cases[] = {
      {"ASCII and CJK", "map 地図", true},
      {"NUL inside", std::string("a\0b", 3), true},
      {"emoji", "\xF0\x9F\x98\x80", true},
      {"replacement character", "\xEF\xBF\xBD", true},
      {"encoded lone surrogate", "\xED\xA0\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"cut sequence", "\xE5\x9C", false},
      {"stray continuation", "\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.expected) << c.name;
  // The 9 bytes are 1 + 1 + 3 + 4, and the UTF-16 units are 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(utf16Length(std::string("a\0地\xF0\x9F\x98\x80", 9)), 5u);  // emoji count twice, as in JavaScript
}

TEST(ReplaceFileContents, ReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the injected failures cover this path";
  TempDir dir;
  fs::create_directory(dir / "locked");
  const std::string path = dir / "locked/map.nloom";
  writeFile(path, "old");
  // The file itself stays writable; the mode only forbids new entries in the folder, which the
  // temporary file needs.
  chmod((dir / "locked").c_str(), 0555);
  const auto error = replaceFileContents(path, "new");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Permission denied"), std::string::npos);
  EXPECT_EQ(readFile(path), "old");
}

}  // namespace
}  // namespace nodeloom

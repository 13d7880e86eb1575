#include "file_write.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nodeloom {
namespace {

constexpr std::string_view kTemporaryPrefix = ".nodeloom-save-";
constexpr std::size_t kRandomLength = 6;

std::string failure(const std::string& path, const std::string& reason) {
  return "Failed to write " + path + ": " + reason;
}

std::string systemFailure(const std::string& path, int error, std::size_t size) {
  std::string reason = std::strerror(error);
  // Say what the save needs, so the user knows how much room to make.
  if (error == ENOSPC) reason += "; the save needs " + std::to_string(size) + " bytes free for the whole new file";
  if (error == EFBIG) reason += "; the new file is " + std::to_string(size) + " bytes, more than this process may write";
  return failure(path, reason);
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Opens an absolute folder one component at a time, never following a symbolic link, so the
// folder opened is the one the path names now and stays that folder whatever is renamed later.
int openFolderNoFollow(std::string_view folder) {
  Fd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (current.get() < 0) return -1;
  std::size_t at = 0;
  while (at < folder.size()) {
    std::size_t end = folder.find('/', at);
    if (end == std::string_view::npos) end = folder.size();
    const std::string part(folder.substr(at, end - at));
    at = end + 1;
    if (part.empty()) continue;
    const int next = ::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return -1;
    current.reset(next);
  }
  return current.release();
}

std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string randomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string out;
  for (std::size_t i = 0; i < kRandomLength; ++i) out += kAlphabet[pick(generator)];
  return out;
}

// Removes what interrupted saves of the same target left behind. A temporary file that another
// process is still writing is locked by it and stays.
void removeLeftovers(int folder, const std::string& prefix) {
  const int readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return;
  DIR* listing = ::fdopendir(readable);
  if (listing == nullptr) {
    ::close(readable);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kRandomLength || name.substr(0, prefix.size()) != prefix) continue;
    Fd leftover(::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (leftover.get() < 0 || ::flock(leftover.get(), LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace

FileCalls FileCalls::system() {
  return {[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
          [](int fd) { return ::fsync(fd); },
          [](int dir, const char* from, int toDir, const char* to) { return ::renameat(dir, from, toDir, to); },
          [](int fd, off_t size) {
            if (size == 0 || ::fallocate(fd, 0, 0, size) == 0) return 0;
            // File systems without reservations still take the write itself.
            return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL ? 0 : -1;
          }};
}

std::string temporaryNamePrefix(std::string_view name) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(name)));
  return std::string(kTemporaryPrefix) + hash + "-";
}

bool isValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    std::size_t length;
    std::uint32_t codePoint;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2;
      codePoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      codePoint = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      codePoint = c & 0x07;
    } else {
      return false;
    }
    if (i + length > n) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++units;  // each character's first byte
    if (c >= 0xF0) ++units;           // four-byte characters need a surrogate pair
  }
  return units;
}

mode_t currentUmask() {
  // umask() can only be read by setting it, which would race with other threads creating files.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

std::optional<std::string> replaceFileContents(const std::string& path, std::string_view contents,
                                               const FileCalls& calls) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path.front() != '/' || slash == std::string::npos) return failure(path, "not an absolute path");
  const std::string name = path.substr(slash + 1);
  if (name.empty()) return systemFailure(path, EISDIR, contents.size());

  Fd folder(openFolderNoFollow(slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash)));
  if (folder.get() < 0) {
    // A component that is a symbolic link (or no longer a folder) fails here.
    if (errno == ENOTDIR || errno == ELOOP) return failure(path, "a folder on its path is not a plain folder");
    return systemFailure(path, errno, contents.size());
  }

  mode_t mode = 0666 & ~currentUmask();
  struct stat existing {};
  const bool exists = ::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return systemFailure(path, errno, contents.size());
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return systemFailure(path, EISDIR, contents.size());
    // The scope test already followed a link at the end to its target; a link found here was put
    // in place after that test and is not written through.
    if (S_ISLNK(existing.st_mode)) return failure(path, "the file is a symbolic link");
    if (!S_ISREG(existing.st_mode)) return failure(path, "not a regular file");
    // A read-only file is refused, as other editors do, rather than silently replaced (the
    // rename would succeed, since only the folder's permissions govern it).
    if ((existing.st_mode & 0222) == 0 || ::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
      return failure(path, "the file is read-only");
    mode = existing.st_mode & 07777;
  }

  const std::string prefix = temporaryNamePrefix(name);
  removeLeftovers(folder.get(), prefix);

  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
    temp = prefix + randomSuffix();
    file.reset(::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0 && errno != EEXIST) return systemFailure(path, errno, contents.size());
  }
  if (file.get() < 0) return systemFailure(path, EEXIST, contents.size());
  // Held until the rename, so another save's clean-up never takes this file for a leftover.
  ::flock(file.get(), LOCK_EX);

  auto abandon = [&](int error) {
    ::unlinkat(folder.get(), temp.c_str(), 0);
    return systemFailure(path, error, contents.size());
  };

  if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
    // Only possible with the right privileges; otherwise the new file is the user's own.
    if (::fchown(file.get(), existing.st_uid, existing.st_gid) != 0) {
      // Ignored on purpose: the contents matter more than the owner.
    }
  }
  if (::fchmod(file.get(), mode) != 0) return abandon(errno);
  if (calls.reserve(file.get(), static_cast<off_t>(contents.size())) != 0) return abandon(errno);
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = calls.write(file.get(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    if (written == 0) return abandon(EIO);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (calls.fsync(file.get()) != 0) return abandon(errno);
  if (calls.renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0) return abandon(errno);
  file.reset();
  // Make the rename itself durable; the new contents are already safe, so a failure here is not
  // reported as a failed write.
  Fd readable(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.get() >= 0) ::fsync(readable.get());
  return std::nullopt;
}

}  // namespace nodeloom

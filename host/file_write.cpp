#include "file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace nodeloom {
namespace {

std::string failure(const std::string& path, int error) {
  return "Failed to write " + path + ": " + std::strerror(error);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileCalls FileCalls::system() {
  return {[](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
          [](int fd) { return ::fsync(fd); },
          [](const char* from, const char* to) { return ::rename(from, to); }};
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
  mode_t mode = 0666 & ~currentUmask();
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return failure(path, EISDIR);
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return failure(path, errno);
  }

  const std::string folder = folderOf(path);
  const std::size_t slash = path.rfind('/');
  std::string temp = folder + "/." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failure(path, errno);

  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return failure(path, error);
  };

  if (fchmod(fd, mode) != 0) return abandon(errno);
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = calls.write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return abandon(errno);
    }
    if (written == 0) return abandon(EIO);
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (calls.fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failure(path, error);
  }
  if (calls.rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failure(path, error);
  }
  // Make the rename itself durable; the new contents are already safe, so a failure here is not
  // reported as a failed write.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace nodeloom

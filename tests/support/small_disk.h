// A small tmpfs mounted for a test of a full disk (root only: mounted() tells), and a
// file that fills what room is left.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class SmallDisk {
 public:
  SmallDisk(const std::string& mountPoint, const char* size) : mountPoint_(mountPoint) {
    std::filesystem::create_directories(mountPoint);
    mounted_ = geteuid() == 0 && mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

  // Writes `name` in the disk's root until no byte more fits.
  void Fill(const std::string& name = "filler") const {
    const int fd = open((mountPoint_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (fd >= 0 && write(fd, block, sizeof block) > 0) {
    }
    while (fd >= 0 && write(fd, block, 1) > 0) {
    }
    if (fd >= 0) close(fd);
  }
  void Free(const std::string& name = "filler") const { std::filesystem::remove(mountPoint_ + "/" + name); }
  // Gives the disk a new size ("size=64m"), keeping what it holds.
  bool Resize(const char* size) const {
    return mounted_ && mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_REMOUNT, size) == 0;
  }

 private:
  std::string mountPoint_;
  bool mounted_ = false;
};

/*
 * Takes anonymous memory maps from the kernel for file images and large buffers, and returns them
 * with munmap. An image remembers its own capacity, while the buffer functions work the mapped
 * length out again from the byte count passed at release.
 */
#include "platform/files/file_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

constexpr std::size_t kHugePage = 2 << 20;

// Rounds up to whole pages, or to 2 MiB units from 2 MiB on: 3 MiB becomes 4 MiB.
std::size_t RoundedCapacity(std::size_t size) {
  std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t unit = size >= kHugePage ? kHugePage : page;
  return (size + unit - 1) / unit * unit;
}

void Advise(char* data, std::size_t capacity) {
  if (capacity >= kHugePage) madvise(data, capacity, MADV_HUGEPAGE);
}

}  // namespace

FileImage::~FileImage() { FreeImage(*this); }

void ResizeImage(FileImage& image, std::size_t size, bool zeroFill) {
  if (size > image.capacity) {
    // Growing record by record doubles, so appending n records costs O(n).
    std::size_t wanted = RoundedCapacity(size > 2 * image.capacity ? size : 2 * image.capacity);
    // Growing keeps the content but may move it, so pointers into the old data become invalid. On
    // failure the image is unchanged.
    void* p = image.data ? mremap(image.data, image.capacity, wanted, MREMAP_MAYMOVE)
                         : mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    image.data = static_cast<char*>(p);
    image.capacity = wanted;
    Advise(image.data, image.capacity);
  }
  // Memory past the size may hold bytes of an earlier, longer content.
  if (zeroFill && size > image.size) std::memset(image.data + image.size, 0, size - image.size);
  // Shrinking lowers only the size; the capacity stays mapped for later growth.
  image.size = size;
}

void FreeImage(FileImage& image) {
  if (image.data) munmap(image.data, image.capacity);
  image.data = nullptr;
  image.size = image.capacity = 0;
}

void* AllocatePages(std::size_t bytes) {
  // mmap refuses a length of zero, so an empty request still takes one page.
  const std::size_t capacity = RoundedCapacity(bytes > 0 ? bytes : 1);
  void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  Advise(static_cast<char*>(p), capacity);
  return p;
}

void FreePages(void* p, std::size_t bytes) {
  if (p) munmap(p, RoundedCapacity(bytes > 0 ? bytes : 1));
}

void* AllocateLarge(std::size_t bytes) { return bytes < kHugePage ? ::operator new(bytes) : AllocatePages(bytes); }

// The byte count must equal the one allocated, since it alone decides between heap and mapping.
void FreeLarge(void* p, std::size_t bytes) {
  if (!p) return;
  if (bytes < kHugePage) ::operator delete(p);
  else FreePages(p, bytes);
}

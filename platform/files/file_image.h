// The in-memory image of an open random-access file. Its memory comes straight from the
// kernel and asks for huge pages when large, so that loading a 50 MB file costs about
// what reading it costs rather than thousands of page faults.
#pragma once

#include <cstddef>

struct FileImage {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;

  FileImage() = default;
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;
  ~FileImage();
};

// Sets the size; bytes beyond the old size are zero when `zeroFill`, otherwise left for
// the caller to overwrite. Throws std::bad_alloc when memory runs out.
void ResizeImage(FileImage& image, std::size_t size, bool zeroFill = true);
// Gives the memory back.
void FreeImage(FileImage& image);

// Memory for a large buffer, taken the way an image takes it (straight from the kernel,
// huge pages asked for), so that filling 50 MB does not cost thousands of page faults;
// small buffers come from the ordinary heap.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

// An allocator for containers of many records or a whole file's text.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

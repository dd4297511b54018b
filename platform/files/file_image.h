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

// Memory straight from the kernel whatever its size, given back to it when freed: for the
// buffers a long piece of work uses over and over and drops at its end, which the
// ordinary heap would go on holding once they are freed.
void* AllocatePages(std::size_t bytes);
void FreePages(void* p, std::size_t bytes);

// A container's memory taken and given back by one of the pairs above.
template <class T, void* (*Take)(std::size_t), void (*Give)(void*, std::size_t)>
struct BufferAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = BufferAllocator<U, Take, Give>;
  };
  BufferAllocator() = default;
  template <class U>
  BufferAllocator(const BufferAllocator<U, Take, Give>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BufferAllocator<U, Take, Give>&) const {
    return true;
  }
};
// For containers of many records or a whole file's text.
template <class T>
using LargeAllocator = BufferAllocator<T, AllocateLarge, FreeLarge>;
// For the buffers a long piece of work reuses.
template <class T>
using PageAllocator = BufferAllocator<T, AllocatePages, FreePages>;

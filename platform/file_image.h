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

// A scratch directory for one benchmark program, removed when the program ends, and the
// reference every benchmark is measured against.
#pragma once

#include <map>
#include <string>

#include "platform/files.h"

class BenchDirectory {
 public:
  BenchDirectory();
  ~BenchDirectory();
  BenchDirectory(const BenchDirectory&) = delete;
  BenchDirectory& operator=(const BenchDirectory&) = delete;

  const std::string& Host() const { return root_; }
  // The directory ROOT/n holding a CONTACT.DAT of n contacts in filing order, made the
  // first time it is asked for.
  const std::string& ContactDirectory(long n);

 private:
  std::string root_;
  std::map<long, std::string> contactDirectories_;
};

// Stops the benchmark program when a step it relies on failed.
void Check(bool ok);
// Seconds on a steady clock.
double Now();
// The reference: the file read whole, then written back as the file layer writes it (to
// a temporary file, flushed, renamed over it). Returns the seconds it took.
double PlainReadAndWrite(const std::string& hostPath);
// The reference of an activity that only reads: the file read whole. Returns the seconds.
double PlainRead(const std::string& hostPath);

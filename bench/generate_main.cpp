// rvgenerate N OUT [--sorted] [--seed S]: writes a CONTACT.DAT of N generated contacts,
// and beside it the KEYWORD.DAT of the keywords they carry.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench/contact_generator.h"

// Returns 2 for bad arguments and 1 when making or writing the files fails. A count of 0 is
// accepted and gives two empty files.
int main(int argc, char** argv) {
  long n = -1;
  std::string out;
  bool sorted = false;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--sorted") {
      sorted = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      // The increment consumes the seed's value, so it is not taken for N or OUT on the next turn.
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (n < 0) {
      char* end = nullptr;
      n = std::strtol(arg.c_str(), &end, 10);
      if (*end || n < 0) n = -2;
    } else if (out.empty()) {
      out = arg;
    } else {
      n = -2;
    }
  }
  if (n < 0 || out.empty()) {
    std::fprintf(stderr, "usage: rvgenerate N OUT [--sorted] [--seed S]\n");
    return 2;
  }
  try {
    const std::string contacts = GenerateContacts(n, seed, sorted);
    WriteFile(out, contacts);
    // KEYWORD.DAT takes OUT's directory: out/CONTACT.DAT gives out/KEYWORD.DAT, and a bare name
    // puts it in the current directory.
    const std::size_t slash = out.find_last_of('/');
    WriteFile((slash == std::string::npos ? std::string() : out.substr(0, slash + 1)) + "KEYWORD.DAT",
              CarriedKeywords(contacts));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rvgenerate: %s\n", e.what());
    return 1;
  }
  return 0;
}

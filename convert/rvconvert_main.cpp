// rvconvert: converts the previous release's contact files into the current format.
// The conversion itself is not built yet; until then the program says so plainly.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("rvconvert 2.1(E)");
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("Usage: rvconvert\n"
              "Converts contacts.dat and keywords.dat of the previous release in the current\n"
              "directory into CONTACT.DAT and KEYWORD.DAT.");
    return 0;
  }
  std::fputs("rvconvert: the conversion is not available in this build yet.\n", stderr);
  return 2;
}

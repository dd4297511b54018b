#include "browser/startup.h"

int main(int argc, char** argv) { return RunRolvane(argc, argv); }

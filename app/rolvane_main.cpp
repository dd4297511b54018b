/*
 * Runs a command-line verb if one is given, otherwise the program.
 */
#include "exchange/exchange_verbs.h"
#include "program/startup.h"

int main(int argc, char** argv) {
  if (auto status = RunExchangeVerb(argc, argv)) return *status;
  return RunRolvane(argc, argv);
}

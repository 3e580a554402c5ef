// The command line: the input split at NUL bytes into arguments.
#include <vector>

#include "fuzz_util.h"
#include "platform/backend/launch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Input in(data, size);
  std::vector<std::string> args;
  while (!in.empty() && args.size() < 64) args.push_back(in.text());
  pf::ParsedCommandLine cl = pf::parseCommandLine(args);
  (void)cl;
  return 0;
}

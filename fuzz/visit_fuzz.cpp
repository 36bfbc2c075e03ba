// A whole visit typed from the fuzz input, straight on the caller's line.
#include <cstdint>

#include "visit_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_visit(data, size, false);
  return 0;
}

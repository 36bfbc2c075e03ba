// A whole visit typed from the fuzz input over telnet: the input is the raw wire, negotiation and all.
#include <cstdint>

#include "visit_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_visit(data, size, true);
  return 0;
}

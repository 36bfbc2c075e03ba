// A broken invariant aborts, so libFuzzer keeps the input and the sanitizers' stack.
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void check(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace fuzz

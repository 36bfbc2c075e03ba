// What every fuzz target shares: a broken invariant ends the run at once with its
// name, which libFuzzer records as a crash with the input that caused it.
#pragma once

namespace fuzz {

void check(bool holds, const char* invariant);

}  // namespace fuzz

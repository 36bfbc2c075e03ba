// A whole visit of a remote caller on the fakes, typed from a fuzz input, directly on
// the line or over telnet on a scripted wire. As the visit goes it checks the table:
// the slots keep their invariants, and the wallet plus the stakes on the table never
// grows except when the dice were thrown; the visit ends and saves what it holds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

void run_visit(const std::uint8_t* data, std::size_t size, bool telnet);

}  // namespace fuzz

// A command that will not do what its command line asks, or could not: the words it
// ends with on the standard error, and its exit status. Thrown from wherever the
// command finds it out and said once, by main, through `told`.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct Refusal {
  int status = 2;
  std::string text;  // whole lines, as said
};

// Says the refusal on the standard error; gives its exit status.
int told(const Refusal& refusal);

// "PROGRAM: WHY" and a pointer to PROGRAM --help, with the status of a wrong command line.
Refusal wrong_use(std::string_view program, std::string_view why);

}  // namespace platform

// Paged display of any file: every line is shown, in order and unchanged, and the
// question comes after every 18th line; "n" at a question ends the display there.
// Lines end in CR LF, a lone LF or a lone CR; a Ctrl-Z ends the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "support/term_rig.h"
#include "term/visit_end.h"

namespace {

std::vector<std::string> reference_lines(std::string text) {
  if (const auto eof = text.find('\x1a'); eof != std::string::npos) text.resize(eof);
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back(text.substr(i));
      break;
    }
    lines.push_back(text.substr(i, end - i));
    i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int stop_page = in.ConsumeIntegralInRange(0, 8);  // 0: the caller always wants more
  const std::string file = in.ConsumeRemainingBytesAsString();
  const std::vector<std::string> lines = reference_lines(file);

  fakes::TermRig rig;
  rig.make_remote(false);  // no colour sequences: the caller gets the text alone
  rig.dir.write("SHOW.TXT", file);
  const std::size_t pages = lines.size() / 18;
  for (std::size_t page = 1; page <= pages; ++page)
    rig.line.type(page == std::size_t(stop_page) ? "n\r" : "y\r");

  std::vector<std::string> expected = {"\f\r\n\r"};
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    expected.push_back(lines[n - 1] + "\r\n\r");
    if (n % 18 != 0) continue;
    const bool stop = n / 18 == std::size_t(stop_page);
    for (const char* write : {"\r\n\r", "More  Y/N  ? ", stop ? "n" : "y", "\r", "\r\n\r", "\r\n\r"}) {
      expected.push_back(write);
    }
    if (stop) break;
    expected.push_back("\r\n\r");
    expected.push_back("\r\n\r");
  }

  // The term layer's use: show_file and the line's writes.
  try {
    rig.term.show_file("SHOW.TXT");
  } catch (const term::LeaveDoor&) {
    fuzz::check(false, "the display ends without a timeout");
  }
  fuzz::check(rig.line.writes == expected, "every line is shown, with a question after every 18th");
  return 0;
}

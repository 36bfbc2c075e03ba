// Line input through the terminal on the fakes: whatever the caller's line and the
// sysop's keyboard deliver, every answer holds 0 to 254 characters with codes 32 to
// 126, and the waits end (the input runs out and the inactivity limit ends the visit).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz_check.h"
#include "platform/screen/keyboard.h"
#include "support/term_rig.h"
#include "term/visit_end.h"

namespace {

void check_answer(const std::string& answer) {
  fuzz::check(answer.size() <= 254, "an answer holds at most 254 characters");
  for (char c : answer) {
    fuzz::check(c >= 32 && c <= 126, "an answer holds only codes 32 to 126");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  fakes::TermRig rig;
  // A local caller has no line: input waiting on it would stop the fake clock for good.
  if (in.ConsumeBool()) {
    rig.make_remote(in.ConsumeBool());
    rig.line.type(in.ConsumeRandomLengthString(2048));
  }
  // The sysop's keys: plain keys, and a byte 0 to 3 as F8, F9, F10 or another extended key.
  for (unsigned char c : in.ConsumeRemainingBytesAsString()) {
    if (c < 4) {
      const char scans[] = {platform::scan_f8, platform::scan_f9, platform::scan_f10, 72};
      rig.keyboard.press(scans[c]);
    } else {
      rig.keyboard.type(std::string(1, static_cast<char>(c)));
    }
  }

  // The term layer's use: the prompt as the output line, read_answer, the answer.
  try {
    for (int question = 0; question < 10000; ++question) {
      rig.term.set_output_line("? ");
      rig.term.read_answer();
      check_answer(rig.term.answer());
    }
    fuzz::check(false, "the input runs out before ten thousand answers");
  } catch (const term::LeaveDoor&) {
  } catch (const term::SysopReturn&) {
  } catch (const term::CarrierLost&) {
  }
  check_answer(rig.term.answer());
  return 0;
}

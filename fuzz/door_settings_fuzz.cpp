// Any text as dicey.ini: the reader takes it or names one fault, never crashes; what
// it takes is within the ranges the door relies on (16-bit stakes, the minimum not
// above the maximum), and a fault stands on a line of the text and says it in
// printable ASCII, so no byte of the file reaches a terminal or a log raw.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "door/door_settings.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = door::parse_door_settings(text);
  if (const auto* s = std::get_if<door::DoorSettings>(&parsed)) {
    fuzz::check(s->min_stake >= 1 && s->min_stake <= s->max_stake && s->max_stake <= 32767,
                "stakes in range");
    fuzz::check(s->odds_multiple >= 1 && s->odds_multiple <= 100, "odds multiple in range");
    fuzz::check(s->inactivity_minutes >= 1 && s->inactivity_minutes <= 60, "inactivity in range");
    fuzz::check(s->start_wallet >= 0 && s->start_wallet <= 16777216, "start wallet in range");
    return 0;
  }
  const auto& fault = std::get<door::SettingsFault>(parsed);
  const long lines = std::count(text.begin(), text.end(), '\n') + 1;
  fuzz::check(fault.line >= 1 && fault.line <= lines, "the fault stands on a line of the text");
  fuzz::check(
      std::all_of(fault.what.begin(), fault.what.end(), [](unsigned char c) { return c >= 32 && c <= 126; }),
      "the fault is printable ASCII");
  return 0;
}

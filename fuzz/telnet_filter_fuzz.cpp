// The telnet filter gives the same data and the same answers however the bytes are
// split across reads; its answers are whole option commands, one at most per request;
// and data without a CR survives escaping and filtering unchanged, with nothing to answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/line/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string splits = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 32));
  const std::string wire = in.ConsumeRemainingBytesAsString();

  std::string whole_data, whole_replies;
  platform::TelnetFilter whole;
  whole.receive(wire, whole_data, whole_replies);

  std::string split_data, split_replies;
  platform::TelnetFilter split;
  std::size_t at = 0;
  for (unsigned char piece : splits) {
    const std::size_t n = std::min<std::size_t>(piece % 17, wire.size() - at);
    split.receive(std::string_view(wire).substr(at, n), split_data, split_replies);
    at += n;
  }
  split.receive(std::string_view(wire).substr(at), split_data, split_replies);
  fuzz::check(split_data == whole_data, "the data does not depend on how the bytes were split");
  fuzz::check(split_replies == whole_replies, "the answers do not depend on how the bytes were split");

  // Every answer is one three-byte option command.
  fuzz::check(whole_replies.size() % 3 == 0, "answers are whole option commands");
  for (std::size_t i = 0; i < whole_replies.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(whole_replies[i + 1]);
    fuzz::check(static_cast<unsigned char>(whole_replies[i]) == platform::telnet::iac &&
                    verb >= platform::telnet::will && verb <= platform::telnet::dont,
                "an answer is IAC, a verb and an option");
  }
  // At most one answer per three-byte request: no loop, whatever the other end sends.
  fuzz::check(whole_replies.size() <= wire.size(), "the answers stay bounded by the requests");

  std::string plain = whole_data;
  std::erase(plain, '\r');
  std::string escaped;
  platform::TelnetFilter::escape(plain, escaped);
  std::string round_data, round_replies;
  platform::TelnetFilter fresh;
  fresh.receive(escaped, round_data, round_replies);
  fuzz::check(round_data == plain, "escaped data comes through the filter unchanged");
  fuzz::check(round_replies.empty(), "escaped data asks for no answer");
  return 0;
}

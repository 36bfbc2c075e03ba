// The case files' text forms give back the bytes they stand for, so what a case hands
// the door is exactly what its author wrote.
#include <gtest/gtest.h>

#include <string>

#include "bbs/pcboard_sys.h"
#include "visits/escaped_bytes.h"
#include "visits/record_dumps.h"

namespace {

TEST(CaseForms, EveryByteEscapesAndComesBack) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "\r\n\rline \r\n\r\n  ";
  EXPECT_EQ(visits::unescape_bytes(visits::escape_bytes(bytes)), bytes);
  EXPECT_EQ(visits::unescape_bytes(visits::escape_inline(bytes)), bytes);
  // A line a line, and a blank that ends one escaped so no editor drops it.
  EXPECT_EQ(visits::escape_bytes("\x1b[1;33;40mHi \r\n\rtail "), "\\e[1;33;40mHi \\r\\n\\r\ntail\\x20\n");
  EXPECT_THROW(visits::unescape_bytes("\\q"), std::invalid_argument);
}

TEST(CaseForms, RecordDumpsReadBackToTheSameBytes) {
  std::string record(door::sys_record_length, ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 37);
  EXPECT_EQ(visits::read_caller_record(visits::dump_caller_record(record)), record);
  door::SysRecord fields;
  fields.set_raw(door::sys::logon_time, door::encode_ieee_single(43200));
  fields.set_raw(door::sys::extra_minutes_1, door::encode_int16(-5));
  EXPECT_EQ(visits::read_caller_record(visits::dump_caller_record(fields.bytes())), fields.bytes());

  std::string players;
  for (int i = 0; i < 3; ++i) {
    std::string r(45, static_cast<char>(']' + i));
    r.replace(25, 4, door::encode_ieee_single(1234.5f + static_cast<float>(i)));
    players += r;
  }
  EXPECT_EQ(visits::read_player_file(visits::dump_player_file(players)), players);
  EXPECT_EQ(visits::read_player_file(visits::dump_player_file(players + "torn")), players + "torn");
}

}  // namespace

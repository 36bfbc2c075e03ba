// FTN addresses and the outbound names made from them.
#include <gtest/gtest.h>

#include "tools/league/bso_path.h"
#include "tools/league/ftn_address.h"

namespace league {
namespace {

TEST(FtnAddress, ReadsWhatMailersWrite) {
  const auto full = parse_ftn_address("21:1/101.7@FSXNet");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (FtnAddress{21, 1, 101, 7, "fsxnet"}));
  EXPECT_EQ(address_text(*full), "21:1/101.7@fsxnet");
  const auto plain = parse_ftn_address("2:5020/1042");
  ASSERT_TRUE(plain);
  EXPECT_EQ(address_text(*plain), "2:5020/1042");
  EXPECT_EQ(address_file_stem(*full), "21-1-101-7");
}

TEST(FtnAddress, RefusesAnythingElse) {
  for (const char* text : {"", "21", "21:1", "21:1/", "0:1/1", "21:1/101 ", " 21:1/101", "21:-1/101",
                           "21:1/70000", "4096:1/1", "21:1/101@", "21:1/101@../x", "21:1/101@a/b",
                           "21:1/101@toolongdomain", "21:1/101.x", "21:1/101.1.2", "+21:1/101",
                           // a leading zero would be dropped on the way out, naming another text
                           "021:1/101", "21:01/101", "21:1/0101", "21:1/101.07", "021:01/0100.0"}) {
    EXPECT_FALSE(parse_ftn_address(text)) << text;
  }
}

TEST(BsoPaths, FollowTheBinkleyTermOutbound) {
  struct Case {
    FtnAddress target;
    std::string folder, flo, bsy;
  } cases[] = {
      {{21, 1, 100, 0, "fsxnet"}, "/out", "/out/00010064.flo", "/out/00010064.bsy"},
      {{21, 0x1234, 0xabcd, 0, ""}, "/out", "/out/1234abcd.flo", "/out/1234abcd.bsy"},
      {{2, 5020, 1042, 0, ""}, "/out.002", "/out.002/139c0412.flo", "/out.002/139c0412.bsy"},
      {{21, 1, 100, 5, ""},
       "/out/00010064.pnt",
       "/out/00010064.pnt/00000005.flo",
       "/out/00010064.pnt/00000005.bsy"},
  };
  for (const Case& c : cases) {
    const BsoPaths paths = bso_paths("/out", 21, c.target);
    EXPECT_EQ(paths.folder, c.folder);
    EXPECT_EQ(paths.flo, c.flo);
    EXPECT_EQ(paths.bsy, c.bsy);
  }
  EXPECT_EQ(flo_line_sending_and_removing("/home/bbs/x.DLS"), "^/home/bbs/x.DLS");
  EXPECT_EQ(node_file_name(FtnAddress{21, 1, 0x6d, 0, ""}, "DLS"), "0001006D.DLS");
}

}  // namespace
}  // namespace league

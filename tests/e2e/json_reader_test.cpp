// The reader that checks the tools' JSON must refuse what JSON forbids, or a broken
// listing would pass its test.
#include "json_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Feeds the parser texts that must throw and one that must decode exactly. The refused texts each
// break one rule, such as a trailing comma, a leading zero, a lone surrogate, an overlong UTF-8
// form or a repeated key.
TEST(JsonReader, RefusesWhatTheGrammarForbids) {
  for (const char* bad : {"",
                          "[",
                          "[1,]",
                          "{\"a\":1,}",
                          "{\"a\" 1}",
                          "[01]",
                          "[1.]",
                          "[.5]",
                          "[+1]",
                          "[NaN]",
                          "[Infinity]",
                          "[\"\x01\"]",
                          "[\"tab\there\"]",
                          "[\"\\x41\"]",
                          "[\"\\ud800\"]",
                          "[\"\xff\"]",
                          "[\"\xc0\xaf\"]",
                          "{\"a\":1,\"a\":2}",
                          "[] []",
                          "'a'",
                          "[\"open]"}) {
    // The text is streamed so that a failure shows which entry was accepted.
    EXPECT_THROW(json::parse(bad), std::runtime_error) << bad;
  }
}

TEST(JsonReader, DecodesEscapesAndKeepsUtf8) {
  const json::Value v = json::parse(
      " [ {\"s\": \"q\\\"b\\\\c\\u001b\\u00e9\\ud83c\\udfb2\u00dc\", \"n\": -12.5e1}, true, null, [] ] ");
  ASSERT_TRUE(v.array());
  ASSERT_EQ(v.array()->size(), 4u);
  const json::Object* o = (*v.array())[0].object();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->at("s").string(), "q\"b\\c\x1b\u00e9\U0001F3B2\u00dc");
  // -12.5e1 is -12.5 times 10, which a double holds exactly.
  EXPECT_EQ(o->at("n").number(), -125);
}

}  // namespace

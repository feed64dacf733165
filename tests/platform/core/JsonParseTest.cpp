// The loader's fast JSON parser against json::parse: the same documents (types included), the
// same refusals with the same messages, and what it leaves to json::parse still read.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/core/JsonParse.h"

namespace {
using nlohmann::json;

// Gives the message json::parse throws for the text, or an empty string if it parses. Callers
// check for the empty string, since it means the text was no bad case after all.
std::string parseError(const std::string& text) {
  try {
    json::parse(text);
  } catch (const json::exception& e) {
    return e.what();
  }
  return "";
}

TEST(JsonParse, ReadsWhatJsonParseReads) {
  const char* cases[] = {
      "{}", "[]", " \t\r\n[ ]\n", "0", "-0", "7", "-12", "1.5", "-0.0", "2e3", "2E-3", "1.25e+2",
      "18446744073709551615",   // the largest unsigned
      "18446744073709551616",   // one past: a double
      "-9223372036854775808",   // the smallest signed
      "-9223372036854775809",   // one past: a double
      "1e-400",                 // underflows to zero, as json::parse allows
      "123456789012345678901234567890.5", "9999999999999999999", "-999999999999999999", "0.1", "-3.6",
      "4.35", "1e22", "1e23", "9007199254740993.0", "0.000000000000000000000001", "1e-22", "7E+0", "true", "false",
      "null",
      R"("plain")", R"("esc \" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u4e2d\ud83d\ude00\u0000")",
      "\"\xe5\x8f\xb7 \xc3\xa9 \xf0\x9f\x98\x80 \x7f\"",  // UTF-8 of 3, 2 and 4 bytes, DEL
      R"({"a": 1, "b": [true, null, {"c": "d"}], "e": {}})",
      R"({"k": 1, "k": [2, 3]})",  // a repeated key: the later value
      R"({"k": {"x": 1}, "k": 2})",
      R"([[[[[[1]]]]], {"": ""}])",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    json fast;
    // True means the fast parser read the text itself; a text it left to json::parse would give
    // false and fail here, even if parseJson could read it.
    ASSERT_TRUE(engine::parseJsonFast(text, fast));
    EXPECT_TRUE(engine::sameDocument(fast, json::parse(text))) << fast.dump();
  }
}

// Numbers of every shape, seeded: the same type and the same bits as json::parse.
TEST(JsonParse, NumbersConvertBitForBit) {
  // A fixed seed, so a number that fails comes back on the next run.
  std::mt19937 rng(7);
  // With lead set, the first digit is 1 to 9, because JSON refuses a whole part such as 012.
  auto digits = [&](int n, bool lead) {
    std::string d;
    for (int i = 0; i < n; ++i) d += char('0' + (i == 0 && lead ? 1 + rng() % 9 : rng() % 10));
    return d;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string t = rng() % 3 == 0 ? "-" : "";
    // 1 to 21 digits. The largest unsigned 64-bit value has 20, so some whole numbers are too big
    // for an integer and must become doubles.
    const int whole = 1 + int(rng() % 21);
    // A single digit may be 0; longer whole parts may not start with it.
    t += whole == 1 ? digits(1, false) : digits(whole, true);
    if (rng() % 2) t += "." + digits(1 + int(rng() % 20), false);
    // The exponent runs from 0 to 39. With at most 21 digits before it the value stays below 1e60,
    // far inside the range of a double, so none of these texts is refused for overflow.
    if (rng() % 3 == 0) t += std::string(rng() % 2 ? "e" : "E-") + std::to_string(rng() % 40);
    SCOPED_TRACE(t);
    json fast;
    ASSERT_TRUE(engine::parseJsonFast("[" + t + "]", fast));
    ASSERT_TRUE(engine::sameDocument(fast, json::parse("[" + t + "]"))) << fast.dump();
  }
}

// Two checks for each text: the fast parser returns false, and parseJson then throws with exactly
// the message json::parse gives. The cases cover structure, literals, number syntax and range,
// escapes, and broken UTF-8.
TEST(JsonParse, RefusesWhatJsonParseRefusesWithItsMessage) {
  const char* cases[] = {
      "", " ", "{", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":}", "{1: 2}", "{\"a\":1,}", "tru", "nul", "True",
      "01", "-", "1.", ".5", "1e", "1e+", "+1", "--1", "0x10", "1e400", "-1e400", "NaN", "[1]x", "{} {}",
      "\"open", "\"a\nb\"", "\"\\x\"", "\"\\u12g4\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"",
      "\"\xc0\x80\"", "\"\xe0\x80\x80\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe5\x8f\"",
      "\"\x80\"", "/* c */ 1", "\xef\xbb", "[\"a\"\xc3\xa9]",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    json fast;
    EXPECT_FALSE(engine::parseJsonFast(text, fast));
    const std::string want = parseError(text);
    // Guards the list itself: a text that json::parse accepts has no message to compare and does
    // not belong here.
    ASSERT_FALSE(want.empty());
    try {
      engine::parseJson(text);
      ADD_FAILURE() << "no error";
    } catch (const json::exception& e) {
      EXPECT_EQ(e.what(), want);
    }
  }
  // Text with a NUL inside (a string_view past it).
  const std::string nul("[1,\0 2]", 7);
  // The string was built with its length of 7, so it holds the NUL and the characters after it;
  // without the length it would end at "[1,".
  json fast;
  EXPECT_FALSE(engine::parseJsonFast(nul, fast));
  EXPECT_THROW(engine::parseJson(nul), json::parse_error);
}

// Here false from the fast parser does not mean bad text. Both documents are valid, and parseJson
// must still return what json::parse reads: one begins with the three-byte UTF-8 mark, the other
// nests 2000 arrays.
TEST(JsonParse, LeavesByteOrderMarksAndDeepNestingToJsonParse) {
  const std::string bom = "\xef\xbb\xbf{\"a\": 1}";
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  for (const std::string& text : {bom, deep}) {
    json fast;
    EXPECT_FALSE(engine::parseJsonFast(text, fast));
    EXPECT_TRUE(engine::sameDocument(engine::parseJson(text), json::parse(text)));
  }
}

TEST(JsonParse, ContentFilesReadTheSame) {
  for (const char* file : {"scenes/race.json", "templates/characters.json", "templates/courses.json",
                           "templates/runners.json"}) {
    SCOPED_TRACE(file);
    // Opened as binary so that no newline translation changes the bytes before both parsers see
    // them.
    std::ifstream in(std::string(ROOFTOP_CONTENT_DIR) + "/" + file, std::ios::binary);
    ASSERT_TRUE(in) << "missing";
    std::stringstream ss;
    ss << in.rdbuf();
    json fast;
    ASSERT_TRUE(engine::parseJsonFast(ss.str(), fast));
    EXPECT_TRUE(engine::sameDocument(fast, json::parse(ss.str())));
  }
}

// The library's own == treats 1u and 1, 1 and 1.0, and 0.0 and -0.0 as equal, so it would miss a
// number read as the wrong type. The comparisons above rely on sameDocument being stricter.
TEST(JsonParse, SameDocumentTellsTypesApart) {
  EXPECT_TRUE(engine::sameDocument(json::parse("[1, 2.5, {\"a\": null}]"), json::parse("[1,2.5,{\"a\":null}]")));
  EXPECT_FALSE(engine::sameDocument(json(1u), json(1)));
  EXPECT_FALSE(engine::sameDocument(json(1), json(1.0)));
  EXPECT_FALSE(engine::sameDocument(json(0.0), json(-0.0)));
  EXPECT_FALSE(engine::sameDocument(json::parse("{\"a\": 1}"), json::parse("{\"b\": 1}")));
  EXPECT_FALSE(engine::sameDocument(json::parse("[1, 2]"), json::parse("[1]")));
}
}  // namespace

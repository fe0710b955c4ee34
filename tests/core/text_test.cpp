#include "core/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>

TEST(ParseInt, ReadsNumbersTheWayGameTextIsRead) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"", 0},    {"   ", 32}, {"  \t", 9},      {" 42abc", 42},     {"-7", -7},      {"-", 0},
      {"--5", 0}, {"+5", 0},   {"1 2", 1},       {"40000", -25536},  {"70000", 4464}, {"\t17", 17},
      {"x", 0},   {"\r", 13},  {"32767", 32767}, {"-32768", -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST(TextColumns, ClipInsteadOfThrowing) {
  EXPECT_EQ(Mid("Sector  : 12", 11, 2), "12");
  EXPECT_EQ(Mid("abc", 3, 10), "c");
  EXPECT_EQ(Mid("abc", 4, 1), "");
  EXPECT_EQ(Mid("abc", 0, 2), "a");
  EXPECT_EQ(Cols("  12  34", 1, 4), "  12");
  EXPECT_EQ(PadLeft("12", 4), "  12");
  EXPECT_EQ(PadLeft("12345", 4), "12345");
  EXPECT_EQ(RTrim(" a  "), " a");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(InStr("Command [TL", "[", 1), 9);
  EXPECT_EQ(InStr("abc", "d"), 0);
  EXPECT_EQ(NumText(12), " 12 ");
  EXPECT_EQ(NumText(-3), "-3 ");
  EXPECT_EQ(NumText(0), " 0 ");
}

TEST(ReadWholeNumber, NumbersThatDoNotFitAreOutOfRangeNeverWrapped) {
  struct Case {
    std::string text;
    std::optional<int64_t> expected;
  } cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"x12", std::nullopt},
      {" 468 Stardock", 468},
      {"\t17", 17},
      {"-7", -7},
      {"65537", 65537},
      {"99999999999999999999999", std::numeric_limits<int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.expected) << "text: \"" << c.text << "\"";
  EXPECT_EQ(ReadSector("65537", 5000), 0);
  EXPECT_EQ(ReadSector(" 4999", 5000), 4999);
  EXPECT_EQ(ReadSector("0", 5000), 0);
  EXPECT_EQ(ReadSector("", 5000), 0);
  // A typed number: ParseInt's reading, without its wrap-around.
  for (const auto& [typed, value] : std::vector<std::pair<std::string, int>>{{"65537", 65537},
                                                                             {"12345", 12345},
                                                                             {"-3", -3},
                                                                             {"", 0},
                                                                             {"x", 0},
                                                                             {" ", 32},
                                                                             {"99999999999", INT_MAX}})
    EXPECT_EQ(TypedNumber(typed), value) << typed;
}

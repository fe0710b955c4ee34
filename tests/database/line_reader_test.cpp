#include "database/line_reader.h"

#include "db_fixture.h"

namespace {

struct ReadResult {
  std::vector<std::string> lines;
  std::string finalPiece;
};

ReadResult ReadAll(Qelvar& qv, const std::string& name) {
  ReadResult r;
  LineReader reader;
  for (int guard = 0; guard < 1000000; ++guard) {
    std::string line = ReadNextLine(qv, name, reader);
    if (reader.eof) {
      r.finalPiece = line;
      EXPECT_EQ(reader.openState, 0);
      return r;
    }
    EXPECT_EQ(reader.openState, -1);
    r.lines.push_back(line);
  }
  ADD_FAILURE() << "reader never reached the end";
  return r;
}

using ReaderTest = DbTest;

TEST_F(ReaderTest, LinesAndFinalPiece) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    std::string finalPiece;
  } cases[] = {
      {"empty file", "", {}, ""},
      {"ends with CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, ""},
      {"last line without CR LF", "ab\r\ncd", {"ab"}, "cd"},
      {"no CR LF at all", "just text", {}, "just text"},
      {"trailing Ctrl-Z", "ab\r\n\x1a", {"ab"}, ""},
      {"Ctrl-Z after an unfinished line", "ab\r\ncd\x1a", {"ab"}, "cd"},
      {"Ctrl-Z inside a line stays",
       "a\x1a"
       "b\r\n",
       {"a\x1a"
        "b"},
       ""},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, ""},
      // The byte after a CR is taken for its LF, whatever it is.
      {"lone CR", "ab\rXcd\r\n", {"ab", "cd"}, ""},
      {"CR as the last byte", "ab\r", {"ab"}, ""},
  };
  for (const auto& c : cases) {
    Write("T.TXT", c.bytes);
    ReadResult r = ReadAll(*qv, "T.TXT");
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.finalPiece, c.finalPiece) << c.what;
  }
}

TEST_F(ReaderTest, LongLinesAndBlockBoundariesComeBackWhole) {
  // Lines that straddle the old 4096-byte block, the reader's own buffer
  // size, and a line far longer than either; a CR LF split across a boundary.
  std::vector<std::string> lines = {std::string(4090, 'a'), std::string(20, 'b'), std::string(65530, 'c'),
                                    std::string(200000, 'd'), "tail"};
  std::string bytes = Crlf(lines);
  Write("LONG.TXT", bytes);
  ReadResult r = ReadAll(*qv, "LONG.TXT");
  EXPECT_EQ(r.lines, lines);
  EXPECT_EQ(r.finalPiece, "");

  std::string split = std::string(65535, 'x') + "\r\nnext\r\n";  // CR last byte of the first block
  Write("SPLIT.TXT", split);
  r = ReadAll(*qv, "SPLIT.TXT");
  EXPECT_EQ(r.lines, (std::vector<std::string>{std::string(65535, 'x'), "next"}));
}

TEST_F(ReaderTest, TwoFilesAtOnceAndRestartAfterTheEnd) {
  Write("a.txt", Crlf({"a1", "a2"}));
  Write("B.TXT", Crlf({"b1", "b2"}));
  LineReader ra, rb;
  // Names are matched without regard to case.
  EXPECT_EQ(ReadNextLine(*qv, "A.TXT", ra), "a1");
  EXPECT_EQ(ReadNextLine(*qv, "b.txt", rb), "b1");
  EXPECT_EQ(ReadNextLine(*qv, "A.TXT", ra), "a2");
  EXPECT_EQ(ReadNextLine(*qv, "b.txt", rb), "b2");
  EXPECT_EQ(ReadNextLine(*qv, "A.TXT", ra), "");
  EXPECT_EQ(ra.eof, 1);
  EXPECT_EQ(rb.eof, 0);
  // After the end the next call starts the file again.
  EXPECT_EQ(ReadNextLine(*qv, "A.TXT", ra), "a1");
  EXPECT_EQ(ra.eof, 0);
}

TEST_F(ReaderTest, MissingFileReadsAsOneEmptyPiece) {
  LineReader reader;
  EXPECT_EQ(ReadNextLine(*qv, "NOPE.TXT", reader), "");
  EXPECT_EQ(reader.eof, 1);
  EXPECT_EQ(reader.openState, 0);
}

TEST(TextLinesTest, SameRulesInMemory) {
  TextLines t{"ab\r\ncd\r\nlast\x1a"};
  EXPECT_EQ(NextTextLine(t), "ab");
  EXPECT_EQ(NextTextLine(t), "cd");
  EXPECT_EQ(NextTextLine(t), "last");
  EXPECT_TRUE(t.eof);
}

}  // namespace

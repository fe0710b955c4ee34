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

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
  std::string finalPiece;
};

// One line rule for every reader: CR LF, LF alone and CR alone each end a line.
const std::vector<LineCase>& LineCases() {
  static const std::vector<LineCase> cases = {
      {"empty file", "", {}, ""},
      {"ends with CR LF", "ab\r\ncd\r\n", {"ab", "cd"}, ""},
      {"last line without CR LF", "ab\r\ncd", {"ab"}, "cd"},
      {"no line end at all", "just text", {}, "just text"},
      {"trailing Ctrl-Z", "ab\r\n\x1a", {"ab"}, ""},
      {"Ctrl-Z after an unfinished line", "ab\r\ncd\x1a", {"ab"}, "cd"},
      {"Ctrl-Z inside a line stays",
       "a\x1a"
       "b\r\n",
       {"a\x1a"
        "b"},
       ""},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, ""},
      {"LF line ends (edited on Unix)", "ab\ncd\n\nx", {"ab", "cd", ""}, "x"},
      // CR alone ends a line and no byte after it is lost.
      {"CR line ends", " 468 Stardock\rAssets\r", {" 468 Stardock", "Assets"}, ""},
      {"lone CR before text", "ab\rXcd\r\n", {"ab", "Xcd"}, ""},
      {"CR as the last byte", "ab\r", {"ab"}, ""},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c"}, "d"},
      {"LF CR is two line ends", "a\n\rb", {"a", ""}, "b"},
      {"a tab is text", "\t 12\r\n", {"\t 12"}, ""},
      // Saved by an editor that marks UTF-8: the mark is not part of the first line.
      {"byte-order mark", "\xEF\xBB\xBF 12 \r\n 13\r\n", {" 12 ", " 13"}, ""},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}, ""},
      {"a mark saved twice", "\xEF\xBB\xBF\xEF\xBB\xBF 12\r\n", {" 12"}, ""},
      {"two marks alone", "\xEF\xBB\xBF\xEF\xBB\xBF", {}, ""},
      {"byte-order mark before a lone line",
       "\xEF\xBB\xBF"
       "ab",
       {},
       "ab"},
      {"half a mark is text", "\xEF\xBB", {}, "\xEF\xBB"},
      {"a mark after the start is text",
       "a\r\n\xEF\xBB\xBF"
       "b\r\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"},
       ""},
  };
  return cases;
}

TEST_F(ReaderTest, LinesAndFinalPiece) {
  for (const auto& c : LineCases()) {
    Write("T.TXT", c.bytes);
    ReadResult r = ReadAll(*qv, "T.TXT");
    EXPECT_EQ(r.lines, c.lines) << c.what;
    EXPECT_EQ(r.finalPiece, c.finalPiece) << c.what;
  }
}

TEST(TextLinesTest, SameRulesInMemory) {
  for (const auto& c : LineCases()) {
    TextLines t{c.bytes};
    std::vector<std::string> lines;
    std::string line;
    for (int guard = 0; guard < 100; ++guard) {
      line = NextTextLine(t);
      if (t.eof) break;
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.lines) << c.what;
    EXPECT_EQ(line, c.finalPiece) << c.what;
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

  // A CR LF split by the end of a block is one line end, a CR alone there is one too.
  for (const char* end : {"\r\n", "\r", "\n"}) {
    std::string split = std::string(65535, 'x') + end + "next" + end;  // CR last byte of the first block
    Write("SPLIT.TXT", split);
    r = ReadAll(*qv, "SPLIT.TXT");
    EXPECT_EQ(r.lines, (std::vector<std::string>{std::string(65535, 'x'), "next"})) << int(end[0]);
  }
}

// A caller that uses only the start of each line gets it cut, and a line of
// any length costs it no more memory than a short one.
TEST_F(ReaderTest, LinesCutForACallerThatKeepsOnlyTheirStart) {
  for (size_t n : {size_t(5), size_t(65536 + 2), size_t(65536 + 3), size_t(2 * 65536 + 2), size_t(5000000)}) {
    for (const char* end : {"\r\n", "\r", "\n"}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(int(end[0])));
      Write("CUT.TXT", std::string(n, 'x') + end + "next" + end + "y");
      LineReader reader;
      reader.longestLine = 10;
      EXPECT_EQ(ReadNextLine(*qv, "CUT.TXT", reader), std::string(std::min<size_t>(n, 10), 'x'));
      EXPECT_LT(reader.buffer.capacity(), size_t(1) << 20);
      EXPECT_EQ(ReadNextLine(*qv, "CUT.TXT", reader), "next");
      EXPECT_EQ(ReadNextLine(*qv, "CUT.TXT", reader), "y");
      EXPECT_EQ(reader.eof, 1);
    }
  }
  Write("CUT.TXT", std::string(300000, 'z'));
  LineReader reader;
  reader.longestLine = 3;
  EXPECT_EQ(ReadNextLine(*qv, "CUT.TXT", reader), "zzz");
  EXPECT_EQ(reader.eof, 1);
}

TEST_F(ReaderTest, TwoFilesAtOnceAndRestartAfterTheEnd) {
  Write("a.txt", "\xEF\xBB\xBF" + Crlf({"a1", "a2"}));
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

TEST_F(ReaderTest, AFileThatCannotBeOpenedIsNotAnEmptyFile) {
  LineReader reader;
  EXPECT_EQ(ReadNextLine(*qv, "NOPE.TXT", reader), "");
  EXPECT_EQ(reader.eof, 1);
  EXPECT_EQ(reader.openState, 0);
  EXPECT_TRUE(reader.failed);
  EXPECT_FALSE(reader.error.empty());

  Write("T.TXT", "");
  EXPECT_EQ(ReadNextLine(*qv, "T.TXT", reader), "");
  EXPECT_EQ(reader.eof, 1);
  EXPECT_FALSE(reader.failed);  // an empty file is read, not failed
}

}  // namespace

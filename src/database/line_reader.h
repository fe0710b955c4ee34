// The shared text-line reader of every file-reading feature. A line ends at
// CR LF, at LF alone or at CR alone (files edited on Unix, on old Macs or by
// other programs read the same as our own); the piece after the file's last
// line end comes back with the end-of-file flag set, a trailing Ctrl-Z removed.
// A UTF-8 byte-order mark before the first line is passed over.
// Each caller owns its reader, so any number of files can be read at once, and
// a line of any length comes back whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct Qelvar;

struct LineReader {
  int16_t eof = 0;        // 1 once the final piece has been returned
  int16_t openState = 0;  // -1 while the file is open; 0 before the first call and after the end
  // The file could not be opened or a read failed: what was returned is not
  // the file's text, and nothing may be written over the file from it.
  bool failed = false;
  std::string error;  // why, in the system's words
  // For a caller that uses only the start of each line: when not 0, a line
  // comes back cut to this many characters and the rest of a longer one is
  // read past without being kept, so a damaged file of one endless line
  // costs no more memory than a good one.
  size_t longestLine = 0;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader() { Close(); }
  // Closes the file early (the next call starts the file again).
  void Close();

  std::FILE* file = nullptr;
  std::string buffer;  // unread bytes are buffer[pos..]
  size_t pos = 0;
  bool fileDone = false;  // every byte of the file is in the buffer
};

// The next line of fileName (found without regard to case). On the first call
// (openState not -1) the file is opened; at its end the final piece is returned
// with eof = 1, the file closed and openState 0, so the next call starts again.
// A file that cannot be opened reads as one empty final piece with `failed` set.
std::string ReadNextLine(Qelvar& qv, std::string_view fileName, LineReader& reader);

// The same line rules over text already in memory (used by the readers of
// whole files and by the fuzz targets).
struct TextLines {
  std::string_view text;
  size_t pos = 0;
  bool eof = false;
};
std::string NextTextLine(TextLines& lines);

// Every line of a file in order, for readers that go through a file once: the
// piece after the last line end is a line too when it holds something (a last
// line whose line end was lost), and nothing when it is empty.
class LineSource {
 public:
  LineSource(Qelvar& qv, std::string_view name) : qv_(qv), name_(name) {}
  // The next line; false when none is left.
  bool Next(std::string& line);
  // The line just returned was the file's final piece.
  bool AtLast() const { return done_; }
  // Lines come back cut to `n` characters (see LineReader::longestLine).
  void KeepAtMost(size_t n) { reader_.longestLine = n; }
  // The file could not be read (see LineReader::failed), and why.
  bool Failed() const { return reader_.failed; }
  const std::string& Error() const { return reader_.error; }
  const std::string& Name() const { return name_; }

 private:
  Qelvar& qv_;
  std::string name_;
  LineReader reader_;
  bool done_ = false;
};

// The message for a file that could not be read and is therefore left as it
// is: "Unable to read NAME (REASON) - file left as it is", cut to the bar
// (the reason goes first); `outcome` may say another consequence instead.
std::string UnreadableFileMessage(std::string_view name, std::string_view error,
                                  std::string_view outcome = "file left as it is");

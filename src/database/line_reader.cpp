#include "database/line_reader.h"

#include <cerrno>
#include <cstring>

#include "core/qelvar.h"
#include "platform/host.h"

namespace {

constexpr size_t kBlockSize = 65536;

// The final piece of a file: a trailing Ctrl-Z (the old DOS end-of-file mark)
// is not part of the text.
std::string FinalPiece(std::string_view rest) {
  if (!rest.empty() && rest.back() == 26) rest.remove_suffix(1);
  return std::string(rest);
}

// Where the line that starts at `from` ends: the position of its CR or LF, or
// npos when `text` holds no line end from there on. Eight bytes are looked at
// a time (a word holds a CR or an LF when one of its bytes xor the mark is
// zero), so that the reader keeps the pace of one search for a single byte.
size_t LineEnd(std::string_view text, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const char* p = text.data();
  size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    uint64_t cr = word ^ (kOnes * '\r');
    uint64_t lf = word ^ (kOnes * '\n');
    if ((((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf)) & kHighs) break;
  }
  for (; i < text.size(); ++i)
    if (p[i] == '\r' || p[i] == '\n') return i;
  return std::string_view::npos;
}

// The position after the line end at `at`: a CR LF pair is one line end.
size_t AfterLineEnd(std::string_view text, size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

}  // namespace

void LineReader::Close() {
  if (file) std::fclose(file);
  file = nullptr;
  buffer.clear();
  pos = 0;
  fileDone = false;
  openState = 0;
}

namespace {

void CutLine(const LineReader& reader, std::string& line) {
  if (reader.longestLine > 0 && line.size() > reader.longestLine) line.resize(reader.longestLine);
}

// ReadNextLine into the caller's string, whose room is used again line after line.
void ReadLineInto(Qelvar& qv, std::string_view fileName, LineReader& reader, std::string& line) {
  if (reader.openState != -1) {
    reader.Close();
    reader.eof = 0;
    reader.failed = false;
    reader.error.clear();
    reader.file = std::fopen(qv.platform.host.Resolve(fileName).c_str(), "rb");
    reader.openState = -1;
    if (!reader.file) {
      reader.failed = true;
      reader.error = std::strerror(errno);
      reader.fileDone = true;
    } else {
      // Byte-order marks before the first line are not part of it.
      char head[kByteOrderMark.size()];
      size_t got = 0;
      do got = std::fread(head, 1, sizeof head, reader.file);
      while (got == sizeof head && WithoutByteOrderMark(std::string_view(head, got)).empty());
      if (WithoutByteOrderMark(std::string_view(head, got)).size() == got) reader.buffer.assign(head, got);
      if (got < sizeof head) {
        reader.fileDone = true;
        if (std::ferror(reader.file)) {
          reader.failed = true;
          reader.error = std::strerror(errno);
        }
      }
    }
  }
  size_t searchFrom = reader.pos;
  for (;;) {
    std::string_view text(reader.buffer);
    size_t at = LineEnd(text, searchFrom);
    // A CR as the last buffered byte may be the first half of a CR LF whose
    // LF is still in the file: the line is complete only once that is known.
    if (at != std::string_view::npos && (text[at] == '\n' || at + 1 < text.size() || reader.fileDone)) {
      line.assign(text.substr(reader.pos, at - reader.pos));
      reader.pos = AfterLineEnd(text, at);
      CutLine(reader, line);
      return;
    }
    if (reader.fileDone) {
      line.clear();
      if (reader.pos < text.size()) line = FinalPiece(text.substr(reader.pos));
      reader.Close();
      reader.eof = 1;
      CutLine(reader, line);
      return;
    }
    // The line runs past what is buffered: keep its start, read on.
    size_t kept = reader.buffer.size() - reader.pos;
    searchFrom = at != std::string_view::npos ? at - reader.pos : kept;
    reader.buffer.erase(0, reader.pos);
    reader.pos = 0;
    if (reader.longestLine > 0 && kept > reader.longestLine + 1) {
      // More of this line than the caller keeps: drop what is past that
      // (a CR waiting for its LF stays, it may end the line).
      const bool crWaiting = at != std::string_view::npos;
      reader.buffer.resize(reader.longestLine);
      if (crWaiting) reader.buffer.push_back('\r');
      kept = reader.buffer.size();
      searchFrom = crWaiting ? kept - 1 : kept;
    }
    reader.buffer.resize(kept + kBlockSize);
    size_t got = std::fread(reader.buffer.data() + kept, 1, kBlockSize, reader.file);
    reader.buffer.resize(kept + got);
    if (got < kBlockSize) {
      reader.fileDone = true;
      if (std::ferror(reader.file)) {
        // A read error is not the end of the file: what follows is unknown.
        reader.failed = true;
        reader.error = std::strerror(errno);
      }
    }
  }
}

}  // namespace

std::string ReadNextLine(Qelvar& qv, std::string_view fileName, LineReader& reader) {
  std::string line;
  ReadLineInto(qv, fileName, reader, line);
  return line;
}

std::string NextTextLine(TextLines& lines) {
  if (lines.eof) {
    lines.eof = false;
    lines.pos = 0;
  }
  if (lines.pos == 0) lines.pos = lines.text.size() - WithoutByteOrderMark(lines.text).size();
  size_t at = LineEnd(lines.text, lines.pos);
  if (at != std::string_view::npos) {
    std::string line(lines.text.substr(lines.pos, at - lines.pos));
    lines.pos = AfterLineEnd(lines.text, at);
    return line;
  }
  std::string piece;
  if (lines.pos < lines.text.size()) piece = FinalPiece(lines.text.substr(lines.pos));
  lines.eof = true;
  return piece;
}

bool LineSource::Next(std::string& line) {
  if (done_) return false;
  ReadLineInto(qv_, name_, reader_, line);
  if (reader_.eof) {
    done_ = true;
    return !line.empty();
  }
  return true;
}

std::string UnreadableFileMessage(std::string_view name, std::string_view error, std::string_view outcome) {
  std::string text = "Unable to read " + std::string(name);
  if (!error.empty()) text += " (" + std::string(error) + ")";
  text += " - " + std::string(outcome);
  // The message bar holds 78 characters; the reason goes first when it must.
  if (text.size() > 78) text = "Unable to read " + std::string(name) + " - " + std::string(outcome);
  return text.substr(0, 78);
}

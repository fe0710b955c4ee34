#include "database/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/qelvar.h"

namespace {

constexpr size_t kBlockSize = 65536;

// The final piece of a file: a trailing Ctrl-Z (the old DOS end-of-file mark)
// is not part of the text.
std::string FinalPiece(std::string_view rest) {
  if (!rest.empty() && rest.back() == 26) rest.remove_suffix(1);
  return std::string(rest);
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

std::string ReadNextLine(Qelvar& qv, std::string_view fileName, LineReader& reader) {
  if (reader.openState != -1) {
    reader.Close();
    reader.eof = 0;
    reader.file = std::fopen(qv.platform.host.Resolve(fileName).c_str(), "rb");
    reader.openState = -1;
    if (!reader.file) reader.fileDone = true;
  }
  size_t searchFrom = reader.pos;
  for (;;) {
    const char* base = reader.buffer.data();
    const void* cr = searchFrom < reader.buffer.size()
                         ? std::memchr(base + searchFrom, '\r', reader.buffer.size() - searchFrom)
                         : nullptr;
    if (cr) {
      size_t at = static_cast<const char*>(cr) - base;
      std::string line(base + reader.pos, at - reader.pos);
      // The byte after the CR is the LF of the pair; it is skipped unseen.
      reader.pos = at + 2;
      return line;
    }
    if (reader.fileDone) {
      std::string piece;
      if (reader.pos < reader.buffer.size())
        piece = FinalPiece(std::string_view(reader.buffer).substr(reader.pos));
      reader.Close();
      reader.eof = 1;
      return piece;
    }
    // The line runs past what is buffered: keep its start, read on.
    if (reader.pos >= reader.buffer.size()) {
      reader.pos -= reader.buffer.size();  // an LF skipped past the end
      reader.buffer.clear();
    } else if (reader.pos > 0) {
      reader.buffer.erase(0, reader.pos);
      reader.pos = 0;
    }
    searchFrom = reader.buffer.size();
    size_t old = reader.buffer.size();
    reader.buffer.resize(old + kBlockSize);
    size_t got = std::fread(reader.buffer.data() + old, 1, kBlockSize, reader.file);
    reader.buffer.resize(old + got);
    if (got < kBlockSize) reader.fileDone = true;
    if (reader.pos > reader.buffer.size()) {
      // A skipped LF position beyond the new data: nothing left to read.
      reader.pos = reader.buffer.size();
    }
    searchFrom = std::max(searchFrom, reader.pos);
  }
}

std::string NextTextLine(TextLines& lines) {
  if (lines.eof) {
    lines.eof = false;
    lines.pos = 0;
  }
  if (lines.pos < lines.text.size()) {
    size_t cr = lines.text.find('\r', lines.pos);
    if (cr != std::string_view::npos) {
      std::string line(lines.text.substr(lines.pos, cr - lines.pos));
      lines.pos = cr + 2;
      return line;
    }
  }
  std::string piece;
  if (lines.pos < lines.text.size()) piece = FinalPiece(lines.text.substr(lines.pos));
  lines.eof = true;
  return piece;
}

bool LineSource::Next(std::string& line) {
  if (done_) return false;
  line = ReadNextLine(qv_, name_, reader_);
  if (reader_.eof) {
    done_ = true;
    return !line.empty();
  }
  return true;
}

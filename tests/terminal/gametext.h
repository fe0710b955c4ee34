// Real game sessions captured by other players (../shared/gametext): their
// network reads, and the text lines they hold.
#pragma once

#include <cctype>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace gametext {

// The captures spell control bytes as \x1b, \r, \n, \b, \xb3 ... The .txt
// captures show the game's CP437 drawing characters as UTF-8; they are turned
// back into the bytes the server sent.
inline std::string Unescape(std::string_view s) {
  static const std::pair<std::string_view, char> kCp437[] = {
      {"\u2502", '\xb3'}, {"\u2550", '\xcd'}, {"\u2551", '\xba'}, {"\u2554", '\xc9'}, {"\u2557", '\xbb'},
      {"\u255a", '\xc8'}, {"\u255d", '\xbc'}, {"\u2580", '\xdf'}, {"\u2584", '\xdc'}, {"\u2588", '\xdb'},
      {"\u258c", '\xdd'}, {"\u2590", '\xde'}, {"\u2591", '\xb0'}, {"\u2592", '\xb1'}, {"\u2593", '\xb2'},
      {"\u25a0", '\xfe'}, {"\u00b7", '\xfa'}};
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char e = s[i + 1];
      if (e == 'x' && i + 3 < s.size()) {
        out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
        i += 3;
        continue;
      }
      if (e == 'r' || e == 'n' || e == 't' || e == 'b' || e == '\\') {
        out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : '\\';
        ++i;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) >= 0x80) {
      bool mapped = false;
      for (const auto& [utf8, byte] : kCp437) {
        if (s.substr(i, utf8.size()) == utf8) {
          out += byte;
          i += utf8.size() - 1;
          mapped = true;
          break;
        }
      }
      if (mapped) continue;
    }
    out += s[i];
  }
  return out;
}

// The network reads of a capture: "OnData chunk (N bytes):" and the next
// line, or in a script every "<< " line. Empty when the file is not there.
inline std::vector<std::string> Chunks(const std::string& file) {
  std::ifstream in(std::string(QV_GAMETEXT_DIR) + "/" + file, std::ios::binary);
  std::vector<std::string> chunks;
  std::string line;
  const bool script = file.ends_with(".script");
  while (std::getline(in, line)) {
    if (script) {
      if (line.starts_with("<< ")) chunks.push_back(Unescape(line.substr(3)));
    } else if (line.starts_with("OnData chunk (")) {
      std::string data;
      if (std::getline(in, data)) chunks.push_back(Unescape(data));
    }
  }
  return chunks;
}

// The text lines of a stream, the plain way: escape sequences and CRs out,
// backspaces applied, split at LF; the unfinished last line left out.
inline std::vector<std::string> PlainLines(const std::string& stream) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < stream.size(); ++i) {
    const char c = stream[i];
    if (c == '\x1b') {
      while (++i < stream.size() && !std::isalpha(static_cast<unsigned char>(stream[i]))) {
      }
    } else if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\b') {
      if (!line.empty()) line.pop_back();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

}  // namespace gametext

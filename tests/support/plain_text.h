// The game's text without its escape sequences and carriage returns, as a
// player reads it, collected from the bytes a line's receive tap hands on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PlainText {
 public:
  void Feed(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      char c = static_cast<char>(bytes[i]);
      if (escape_) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) escape_ = false;
      } else if (c == '\x1b') {
        escape_ = true;
      } else if (c != '\r') {
        text_ += c;
      }
    }
  }
  const std::string& text() const { return text_; }

 private:
  bool escape_ = false;
  std::string text_;
};

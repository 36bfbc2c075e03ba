#include "platform/text/outside_text.h"

namespace platform {
namespace {

std::string one_pass(std::string_view text, std::string_view also_dropped) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      ++i;
    } else if (c == '\t') {
      kept += ' ';
    } else if (code >= 32 && code != 127 && also_dropped.find(c) == std::string_view::npos) {
      kept += c;
    }
  }
  return kept;
}

}  // namespace

std::string without_controls(std::string_view text, std::string_view also_dropped) {
  std::string kept = one_pass(text, also_dropped);
  for (std::string again = one_pass(kept, also_dropped); again != kept;
       again = one_pass(kept, also_dropped)) {
    kept = std::move(again);
  }
  return kept;
}

std::string marked_controls(std::string_view text) {
  std::string marked;
  marked.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (code == 0xC2 && next >= 0x80 && next <= 0x9F) {
      marked += '?';
      ++i;
    } else {
      marked += code < 32 || code == 127 ? '?' : text[i];
    }
  }
  return marked;
}

std::string quoted_bytes(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code < 127 && c != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += digits[code >> 4];
      shown += digits[code & 0xF];
    }
  }
  return shown;
}

}  // namespace platform

// A key is one character from the caller or the sysop, or NUL and a scan code for an
// extended console key; the latter sorts below the blank and is ignored like any
// control code.
#include "term/line_editor.h"

namespace term {
namespace {

constexpr char bs = '\b';
constexpr char cr = '\r';
constexpr char del = '\x7f';
constexpr unsigned char first_printable = ' ';
constexpr unsigned char first_high = 128;

}  // namespace

Edit LineEditor::edit(std::string_view key) {
  if (key == std::string_view(&del, 1) || key == std::string_view(&bs, 1)) {
    if (chat_) return Edit::rubbed_out;
    if (answer_.empty()) return Edit::ignored;
    answer_.pop_back();
    return Edit::rubbed_out;
  }
  const auto code = static_cast<unsigned char>(key.empty() ? 0 : key[0]);
  if (key.size() != 1 || (code < first_printable && code != cr) || code >= first_high) return Edit::ignored;
  if (code == cr) return Edit::enter;
  if (answer_.size() >= max_answer) return Edit::full;
  if (!chat_) answer_ += key;
  return Edit::typed;
}

}  // namespace term

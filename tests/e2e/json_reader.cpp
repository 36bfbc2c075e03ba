// Recursive descent over the grammar of RFC 8259.
#include "json_reader.h"

#include <charconv>
#include <stdexcept>

namespace json {
namespace {

// Reads one JSON text from front to back and builds a Value tree, throwing at the first thing the
// grammar does not allow. Every method works on the same view and moves the shared offset at_
// forward. document() starts the descent: element() strips blanks around plain_value(), which
// picks a method by the first character, and array() and object() call element() again for what
// they hold. Each of those methods expects at_ to stand on the first character of its own
// construct and leaves it just past the last.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Value document() {
    Value value = element();
    // element() has already skipped trailing blanks, so whatever is left is real text: "[] []"
    // faults at offset 3.
    if (at_ != text_.size()) fault("text after the value");
    return value;
  }

 private:
  // The offset reported is where at_ stands at the call, so a check made after consuming text
  // names the place behind it.
  [[noreturn]] void fault(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at_));
  }

  void blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) fault(std::string("expected '") + c + "'");
  }

  void word(std::string_view w) {
    // substr() cuts the count at the end of the text, so a shortened word such as "tru" compares
    // unequal instead of being read past the end.
    if (text_.substr(at_, w.size()) != w) fault("unknown word");
    at_ += w.size();
  }

  Value element() {
    blanks();
    Value value = plain_value();
    blanks();
    return value;
  }

  Value plain_value() {
    if (at_ >= text_.size()) fault("no value");
    switch (text_[at_]) {
      case '[':
        // The type each case returns picks the alternative of the variant in Value.
        return {array()};
      case '{':
        return {object()};
      case '"':
        return {string()};
      case 't':
        word("true");
        return {true};
      case 'f':
        word("false");
        return {false};
      case 'n':
        word("null");
        return {nullptr};
      default:
        return {number()};
    }
  }

  std::shared_ptr<Array> array() {
    expect('[');
    auto items = std::make_shared<Array>();
    blanks();
    // The empty array has to be settled here, because element() insists on a value. For the same
    // reason "[1,]" is refused: after the comma, number() finds ']'.
    if (take(']')) return items;
    do {
      items->push_back(element());
    } while (take(','));
    expect(']');
    return items;
  }

  std::shared_ptr<Object> object() {
    expect('{');
    auto members = std::make_shared<Object>();
    blanks();
    if (take('}')) return members;
    do {
      // Needed for the rounds after a comma, since string() wants its quote at once.
      blanks();
      std::string key = string();
      blanks();
      expect(':');
      // element() runs before emplace() looks for the key, so a repeated key is reported at the
      // offset after its second value.
      if (!members->emplace(std::move(key), element()).second) fault("a key given twice");
    } while (take(','));
    expect('}');
    return members;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  double number() {
    // The grammar is checked first by moving at_, and the span from here to at_ is then converted
    // in one go.
    const std::size_t start = at_;
    take('-');
    // A leading zero stands alone: in "[01]" the 1 stays unread, and array() faults on it when it
    // expects ']'.
    if (take('0')) {
    } else if (at_ < text_.size() && digit(text_[at_])) {
      while (at_ < text_.size() && digit(text_[at_])) ++at_;
    } else {
      fault("no value");
    }
    const auto digits = [&] {
      if (at_ >= text_.size() || !digit(text_[at_])) fault("a digit expected");
      while (at_ < text_.size() && digit(text_[at_])) ++at_;
    };
    if (take('.')) digits();
    if (take('e') || take('E')) {
      // At most one sign is taken, so in "1e+-5" the '-' is left for digits() to refuse.
      if (!take('+')) take('-');
      digits();
    }
    double value = 0;
    std::from_chars(text_.data() + start, text_.data() + at_, value);
    return value;
  }

  unsigned hex4() {
    if (at_ + 4 > text_.size()) fault("a short \\u escape");
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
    // from_chars() stops quietly at the first character that is no hex digit, so the end pointer
    // must be checked too: "12G4" would otherwise pass as 0x12.
    if (ec != std::errc() || ptr != text_.data() + at_ + 4) fault("a bad \\u escape");
    at_ += 4;
    return value;
  }

  // Expects a code point up to 0x10ffff that is no surrogate, which string() sees to. For example
  // 0xe9 gives 0xc0 | 3 and 0x80 | 0x29, the bytes c3 a9.
  static void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out += static_cast<char>(0xc0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3f));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xe0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (ch & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (ch >> 18));
      out += static_cast<char>(0x80 | ((ch >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (ch & 0x3f));
    }
  }

  // One UTF-8 character copied as it is, after checking its form.
  void raw_character(std::string& out) {
    const auto lead = static_cast<unsigned char>(text_[at_]);
    // The lead byte's high bits give the length; a continuation byte (0x80 to 0xbf) in this place
    // gets 0 and is refused.
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xe0) == 0xc0 ? 2
                               : (lead & 0xf0) == 0xe0 ? 3
                               : (lead & 0xf8) == 0xf0 ? 4
                                                       : 0;
    if (length == 0 || at_ + length > text_.size()) fault("not UTF-8");
    // The shift leaves the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for four.
    char32_t ch = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text_[at_ + i]);
      if ((next & 0xc0) != 0x80) fault("not UTF-8");
      ch = (ch << 6) | (next & 0x3f);
    }
    // Smallest code point that needs each length, indexed by length. It refuses overlong forms: c0
    // af decodes to 0x2f, below the 0x80 that two bytes require.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < least[length] || ch > 0x10ffff || (ch >= 0xd800 && ch < 0xe000)) fault("not UTF-8");
    out.append(text_.substr(at_, length));
    at_ += length;
  }

  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) fault("an unclosed string");
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return out;
      }
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
      // taken for control codes.
      if (static_cast<unsigned char>(c) < 0x20) fault("a control code in a string");
      if (c != '\\') {
        raw_character(out);
        continue;
      }
      ++at_;
      if (at_ >= text_.size()) fault("an unclosed string");
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t ch = hex4();
          if (ch >= 0xdc00 && ch < 0xe000) fault("a lone low surrogate");
          if (ch >= 0xd800 && ch < 0xdc00) {
            // The second escape must follow directly, as a high surrogate means nothing by itself.
            if (!take('\\') || !take('u')) fault("a lone high surrogate");
            const char32_t low = hex4();
            if (low < 0xdc00 || low >= 0xe000) fault("a lone high surrogate");
            // Each half carries ten bits: d83c and dfb2 give 0x10000 + 0xf000 + 0x3b2 = 0x1f3b2.
            ch = 0x10000 + ((ch - 0xd800) << 10) + (low - 0xdc00);
          }
          append_utf8(out, ch);
          break;
        }
        default:
          fault("an unknown escape");
      }
    }
  }

  std::string_view text_;
  // Offset of the next unread byte; it never passes text_.size(), which the substr() calls rely
  // on.
  std::size_t at_ = 0;
};

}  // namespace

const Array* Value::array() const {
  // get_if() yields null for any other alternative, so callers can test the type and fetch in one
  // step. The array stays owned by the shared_ptr in the Value.
  const auto* p = std::get_if<std::shared_ptr<Array>>(&v);
  return p ? p->get() : nullptr;
}

const Object* Value::object() const {
  const auto* p = std::get_if<std::shared_ptr<Object>>(&v);
  return p ? p->get() : nullptr;
}

Value parse(std::string_view text) {
  // The Reader keeps just a view during the call, while the result holds its own strings and may
  // outlive the text.
  return Reader(text).document();
}

}  // namespace json

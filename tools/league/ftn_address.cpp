// Parsing and writing FTN addresses.
#include "tools/league/ftn_address.h"

#include <charconv>

namespace league {
namespace {

constexpr unsigned max_zone = 0xfff;  // the outbound's zone folders carry three hex digits
constexpr unsigned max_number = 0xffff;
constexpr std::size_t max_domain = 8;  // a domain is a mailer's folder name, 8.3 in FTS-5005

// Reads decimal digits from the front of `text` into `value`, at most `max`.
bool take_number(std::string_view& text, unsigned max, unsigned& value) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // 021 is not 21: a zero dropped here would make the text name another address.
  if (digits == 0 || digits > 5 || (digits > 1 && text[0] == '0')) return false;
  unsigned long parsed = 0;
  std::from_chars(text.data(), text.data() + digits, parsed);
  if (parsed > max) return false;
  value = static_cast<unsigned>(parsed);
  text.remove_prefix(digits);
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool domain_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::optional<FtnAddress> parse_ftn_address(std::string_view text) {
  FtnAddress address;
  if (!take_number(text, max_zone, address.zone) || address.zone == 0) return std::nullopt;
  if (!take_char(text, ':') || !take_number(text, max_number, address.net)) return std::nullopt;
  if (!take_char(text, '/') || !take_number(text, max_number, address.node)) return std::nullopt;
  if (take_char(text, '.') && !take_number(text, max_number, address.point)) return std::nullopt;
  if (take_char(text, '@')) {
    if (text.empty() || text.size() > max_domain) return std::nullopt;
    for (char c : text) {
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (!domain_char(lower)) return std::nullopt;
      address.domain += lower;
    }
    text = {};
  }
  if (!text.empty()) return std::nullopt;
  return address;
}

std::string address_text(const FtnAddress& address) {
  std::string text =
      std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" + std::to_string(address.node);
  if (address.point != 0) text += "." + std::to_string(address.point);
  if (!address.domain.empty()) text += "@" + address.domain;
  return text;
}

std::string address_file_stem(const FtnAddress& address) {
  return std::to_string(address.zone) + "-" + std::to_string(address.net) + "-" +
         std::to_string(address.node) + "-" + std::to_string(address.point);
}

}  // namespace league

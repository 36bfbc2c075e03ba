// FTN addresses, zone:net/node[.point][@domain], as the mailer's configuration and the
// league's files write them. Numbers stay within what the BinkleyTerm-style outbound
// can name: a zone in three hex digits, net, node and point in four.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace league {

struct FtnAddress {
  unsigned zone = 0;
  unsigned net = 0;
  unsigned node = 0;
  unsigned point = 0;
  std::string domain;  // lower case; empty when the text named none

  bool operator==(const FtnAddress&) const = default;
};

// Nothing but the address may stand in `text`: no blanks, no leading zeros dropped
// or added silently, no sign.
std::optional<FtnAddress> parse_ftn_address(std::string_view text);

// The address with its domain, the point only when not 0: 21:1/101@fsxnet.
std::string address_text(const FtnAddress& address);

// A name for the address made only of its numbers, safe as a file name: 21-1-101-0.
std::string address_file_stem(const FtnAddress& address);

}  // namespace league

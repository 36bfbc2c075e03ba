// The visit log's line: fixed columns, names cut to their width, and no control byte
// from a caller record that could split the line or move a reader's cursor.
#include "door/visit_log.h"

#include <algorithm>

#include "platform/text/number_text.h"
#include "platform/text/outside_text.h"

namespace door {
namespace {

constexpr std::size_t node_width = 8;
constexpr std::size_t caller_width = 42;  // a first name of 15, a blank and a last name of 26
constexpr std::size_t minutes_width = 5;
constexpr std::size_t wallet_width = 13;

std::string left(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string wallet_text(const std::optional<float>& wallet) {
  return wallet ? platform::trimmed(*wallet) : "-";
}

}  // namespace

std::string ending_text(Ending ending, int failure_code) {
  switch (ending) {
    case Ending::quit:
      return "quit";
    case Ending::out_of_cash:
      return "out of cash";
    case Ending::sysop_return:
      return "F8";
    case Ending::time:
      return "time";
    case Ending::inactivity:
      return "inactivity";
    case Ending::carrier:
      return "carrier";
    case Ending::signal:
      return "signal";
    case Ending::invalid_port:
      return "invalid port";
    case Ending::at_table:
      return "at the table";
    case Ending::name_taken:
      return "name taken";
    case Ending::daily_limit:
      return "daily limit";
    case Ending::failure:
      return "failure " + platform::trimmed(failure_code);
  }
  return "";
}

std::string node_of(const std::string& config_path) {
  std::string path = config_path;
  std::replace(path.begin(), path.end(), '\\', '/');
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "-";
  const auto start = path.find_last_of('/', slash - 1);
  const std::string folder = path.substr(start == std::string::npos ? 0 : start + 1,
                                         slash - (start == std::string::npos ? 0 : start + 1));
  return folder.empty() || folder == "." || folder == ".." ? "-" : folder;
}

std::string visit_log_line(const VisitSummary& visit, const std::string& date_text,
                           const std::string& time_text) {
  return date_text + " " + time_text + " " + left(platform::marked_controls(visit.node), node_width) + " " +
         left(platform::marked_controls(visit.caller), caller_width) + " " +
         right(platform::trimmed(std::max(visit.minutes, 0)), minutes_width) + " " +
         right(wallet_text(visit.wallet_at_start), wallet_width) + " " +
         right(wallet_text(visit.wallet_at_end), wallet_width) + " " +
         ending_text(visit.ending, visit.failure_code);
}

}  // namespace door

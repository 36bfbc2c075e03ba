// Parsing dicey.ini, by the INI line rules league.cfg shares; sections, keys and word
// values are case-insensitive; a key is named once. A fault never repeats a byte outside
// printable ASCII, so a stray byte in the file reaches neither the sysop's terminal nor
// a log.
#include "door/door_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/text/ini_line.h"
#include "platform/text/number_text.h"

namespace door {
namespace {

// Far more than any settings file; a bigger one is no such file.
constexpr std::size_t largest_file = 65536;
// Stakes are 16-bit whole dollars.
constexpr long largest_stake = 32767;
// A whole wallet held exactly in single precision.
constexpr long largest_wallet = 16777216;
// More visits than any caller makes in a day; a bigger number is a slip of the keyboard.
constexpr long largest_daily_visits = 9999;
constexpr long minutes_in_a_day = 1440;

bool printable(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

struct Key {
  std::string_view section;
  std::string_view name;
};

constexpr std::array<Key, 12> known_keys{{
    {"table", "start_wallet"},
    {"table", "min_stake"},
    {"table", "max_stake"},
    {"table", "odds_multiple"},
    {"visit", "inactivity_minutes"},
    {"visit", "daily_visits"},
    {"visit", "daily_minutes"},
    {"visit", "daily_loss"},
    {"carrier", "on_loss"},
    {"history", "record"},
    {"history", "sealed_dice"},
    {"", ""},  // no key: the end of the table
}};

struct Parser {
  DoorSettings settings;
  std::array<int, known_keys.size()> seen_at{};
  SettingsFault first_daily;  // the first daily limit set, by its key

  std::optional<SettingsFault> whole(int line, const std::string& key, std::string_view value, long lowest,
                                     long highest, long& out) {
    if (value.empty() || value.size() > 9 ||
        value.find_first_not_of("0123456789") != std::string_view::npos) {
      return SettingsFault{line, key + " is no whole number of " + std::to_string(lowest) + " to " +
                                     std::to_string(highest) + ": " + std::string(value)};
    }
    out = std::stol(std::string(value));
    if (out < lowest || out > highest) {
      return SettingsFault{line, key + " is " + std::string(value) + "; it is " + std::to_string(lowest) +
                                     " to " + std::to_string(highest)};
    }
    return std::nullopt;
  }

  std::optional<SettingsFault> daily(int line, const std::string& key, std::string_view value, long highest,
                                     int& out) {
    long number = 0;
    if (auto fault = whole(line, key, value, 0, highest, number)) return fault;
    out = static_cast<int>(number);
    if (number != 0 && first_daily.line == 0) first_daily = {line, key};
    return std::nullopt;
  }

  std::optional<SettingsFault> set(int line, const std::string& section, const std::string& key,
                                   std::string_view value) {
    std::size_t index = known_keys.size() - 1;
    for (std::size_t i = 0; i + 1 < known_keys.size(); ++i) {
      if (known_keys[i].section == section && known_keys[i].name == key) index = i;
    }
    if (index == known_keys.size() - 1)
      return SettingsFault{line, "unknown key " + key + " in [" + section + "]"};
    if (seen_at[index] != 0) {
      return SettingsFault{line,
                           key + " is given again (first on line " + std::to_string(seen_at[index]) + ")"};
    }
    seen_at[index] = line;
    if (value.empty()) return SettingsFault{line, key + " has no value"};
    if (!printable(value)) return SettingsFault{line, key + " holds a byte that is no printable ASCII"};
    const std::string word = platform::ini_lower(value);
    long number = 0;
    if (key == "daily_visits") return daily(line, key, value, largest_daily_visits, settings.daily_visits);
    if (key == "daily_minutes") return daily(line, key, value, minutes_in_a_day, settings.daily_minutes);
    if (key == "daily_loss") return daily(line, key, value, largest_wallet, settings.daily_loss);
    if (key == "start_wallet") {
      if (auto fault = whole(line, key, value, 0, largest_wallet, number)) return fault;
      settings.start_wallet = static_cast<float>(number);
    } else if (key == "min_stake" || key == "max_stake") {
      if (auto fault = whole(line, key, value, 1, largest_stake, number)) return fault;
      (key == "min_stake" ? settings.min_stake : settings.max_stake) = static_cast<std::int16_t>(number);
    } else if (key == "odds_multiple") {
      if (auto fault = whole(line, key, value, 1, 100, number)) return fault;
      settings.odds_multiple = static_cast<std::int16_t>(number);
    } else if (key == "inactivity_minutes") {
      if (auto fault = whole(line, key, value, 1, 60, number)) return fault;
      settings.inactivity_minutes = static_cast<int>(number);
    } else if (key == "on_loss") {
      if (word == "nothing") {
        settings.on_loss = CarrierSaves::nothing;
      } else if (word == "losses") {
        settings.on_loss = CarrierSaves::losses;
      } else {
        return SettingsFault{line, "on_loss is nothing or losses, not " + std::string(value)};
      }
    } else {
      if (word != "on" && word != "off")
        return SettingsFault{line, key + " is on or off, not " + std::string(value)};
      (key == "record" ? settings.record_history : settings.sealed_dice) = word == "on";
    }
    return std::nullopt;
  }
};

}  // namespace

std::variant<DoorSettings, SettingsFault> parse_door_settings(std::string_view text) {
  Parser parser;
  std::string section;
  int line_no = 0;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_no;
    const std::string_view line = platform::ini_content(raw);
    if (line.empty()) continue;
    if (!printable(line)) return SettingsFault{line_no, "a byte that is no printable ASCII"};
    if (line.front() == '[') {
      if (line.back() != ']') return SettingsFault{line_no, "a section name lacks its closing ]"};
      section = platform::ini_lower(platform::ini_trim(line.substr(1, line.size() - 2)));
      if (section != "table" && section != "visit" && section != "carrier" && section != "history") {
        return SettingsFault{line_no, "unknown section [" + section + "]"};
      }
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return SettingsFault{line_no, "a line without key = value"};
    const std::string key = platform::ini_lower(platform::ini_trim(line.substr(0, equals)));
    if (key.empty()) return SettingsFault{line_no, "a value without a key"};
    if (section.empty()) return SettingsFault{line_no, "key " + key + " stands before any section"};
    if (auto fault = parser.set(line_no, section, key, platform::ini_trim(line.substr(equals + 1))))
      return *fault;
  }
  const DoorSettings& settings = parser.settings;
  if (settings.min_stake > settings.max_stake) {
    const int line = std::max(parser.seen_at[1], parser.seen_at[2]);
    return SettingsFault{line, "min_stake (" + std::to_string(settings.min_stake) + ") is above max_stake (" +
                                   std::to_string(settings.max_stake) + ")"};
  }
  if (settings.daily_limits() && !settings.record_history) {
    // The day's visits, minutes and losses are counted from the history alone.
    return SettingsFault{
        parser.first_daily.line,
        parser.first_daily.what + " needs [history] record = on, which keeps the day's counts"};
  }
  return settings;
}

std::variant<DoorSettings, std::string> load_door_settings(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return DoorSettings{};
    return path + ": cannot be reached: " + std::strerror(errno);
  }
  if (!S_ISREG(st.st_mode)) return path + ": is no plain file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot be read";
  std::string text(largest_file + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return path + ": cannot be read";
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > largest_file) {
    return path + ": is larger than " + std::to_string(largest_file) + " bytes, which no settings file is";
  }
  auto parsed = parse_door_settings(text);
  if (auto* fault = std::get_if<SettingsFault>(&parsed)) {
    return path + " line " + std::to_string(fault->line) + ": " + fault->what;
  }
  return std::get<DoorSettings>(parsed);
}

std::string settings_summary(const DoorSettings& s) {
  std::ostringstream out;
  out << "[table] start_wallet " << platform::trimmed(s.start_wallet) << ", min_stake " << s.min_stake
      << ", max_stake " << s.max_stake << ", odds_multiple " << s.odds_multiple << "\n"
      << "[visit] inactivity_minutes " << s.inactivity_minutes << ", daily_visits " << s.daily_visits
      << ", daily_minutes " << s.daily_minutes << ", daily_loss " << s.daily_loss << "\n"
      << "[carrier] on_loss " << (s.on_loss == CarrierSaves::losses ? "losses" : "nothing") << "\n"
      << "[history] record " << (s.record_history ? "on" : "off") << ", sealed_dice "
      << (s.sealed_dice ? "on" : "off") << "\n";
  return out.str();
}

}  // namespace door

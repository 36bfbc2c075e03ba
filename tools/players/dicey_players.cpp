// dicey-players: the player file's own tool. Lists the players, sets a wallet, frees
// a player's record, or frees every player not seen since a day, beside running
// nodes (it takes their lock) and rebuilds the high rollers screen after a change.
// Exit status: 0 done, 1 refused or failed (nothing changed), 2 a bad command line,
// 3 changed but the high rollers screen not rebuilt.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "accounts/player_admin.h"
#include "platform/files/file_name.h"
#include "platform/files/files.h"
#include "platform/os/failure.h"
#include "platform/os/standard_options.h"
#include "platform/text/number_text.h"
#include "platform/text/utf8_text.h"
#include "tools/players/shown_text.h"

namespace {

constexpr const char* usage_text =
    "usage: dicey-players [--home DIR | --file PATH] [--wait SECONDS] COMMAND\n"
    "Looks after the door's player file (DIR/PLAYERS.DAT, or PATH), beside running nodes.\n"
    "\n"
    "  list [--json]               every player, richest first: name, wallet, last visit\n"
    "  set \"FIRST LAST\" AMOUNT     set the player's wallet to AMOUNT dollars\n"
    "  remove \"FIRST LAST\"         free the player's record for a new player\n"
    "  purge --before MM-DD-YYYY   free every player whose last visit is before that day\n"
    "\n"
    "  --home DIR      the door's home folder (default: the current folder)\n"
    "  --file PATH     the player file itself; the high rollers screen goes beside it\n"
    "  --wait SECONDS  how long to wait for a node's lock (default: 5, as the door)\n"
    "  --help, -h      show this text\n"
    "  --version       show the version\n"
    "A change rebuilds hicard.scr. A refusal changes nothing and exits 1; a change made\n"
    "whose hicard.scr could not be rebuilt exits 3.\n";

constexpr int exit_refused = 1;
constexpr int exit_usage = 2;
constexpr int exit_screen_not_rebuilt = 3;

struct Options {
  std::string home;
  std::string file;
  platform::LockWait wait;
  std::vector<std::string> command;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the player file and the high rollers screen are: the names the door opens in
// its home, found whatever their case, or the file given and its own folder.
struct Place {
  std::string accounts;
  std::string hicard;
};

Place place_of(const Options& options) {
  std::string home = options.home.empty() ? "." : options.home;
  if (!options.file.empty()) {
    platform::check_file_name(options.file);
    home = platform::split_path(options.file).dir;
  }
  struct stat st {};
  if (::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw accounts::AdminRefusal("no home folder at " + home);
  }
  const platform::FileSystem files(home);
  return {options.file.empty() ? files.resolve("PLAYERS.DAT") : options.file, files.resolve("hicard.scr")};
}

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  const auto value = [&](const std::string& option) {
    if (i + 1 >= argc) throw UsageError(option + " needs a value");
    return std::string(argv[++i]);
  };
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--home") {
      options.home = value(arg);
    } else if (arg == "--file") {
      options.file = value(arg);
    } else if (arg == "--wait") {
      const std::optional<float> seconds = accounts::wallet_amount(value(arg));
      if (!seconds || *seconds > 86400) throw UsageError("--wait takes seconds from 0 to 86400");
      options.wait.limit = std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    } else if (arg == "--help" || arg == "-h") {
      std::cout << usage_text;
      std::exit(0);
    } else if (arg.starts_with("--")) {
      throw UsageError("unknown option " + players::typed_text(arg));
    } else {
      break;
    }
  }
  if (!options.home.empty() && !options.file.empty()) throw UsageError("give --home or --file, not both");
  for (; i < argc; ++i) options.command.emplace_back(argv[i]);
  if (options.command.empty()) throw UsageError("no command");
  return options;
}

std::string field_text(const auto& field) {
  return std::string(field.data(), field.size());
}

// Columns on the terminal, counting each UTF-8 character once.
std::size_t columns(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string money(float wallet) {
  return "$" + platform::trimmed(accounts::counted_wallet(wallet));
}

void list(const accounts::PlayerAdmin& admin, bool json) {
  // Printed as the records are read, a slice at a time, so memory stays small.
  std::string out = json ? "[" : "NAME                       WALLET          LAST VISIT\n";
  bool first = true;
  admin.each_player([&](const accounts::PlayerEntry& p) {
    const accounts::PlayerRecord& r = p.record;
    if (json) {
      out += first ? "\n" : ",\n";
      out += "  {\"name\": " + platform::json_string(accounts::shown_name(r.player_name)) +
             ", \"wallet\": " + players::json_number(accounts::counted_wallet(r.player_wallet)) +
             ", \"date\": " + platform::json_string(field_text(r.save_date)) +
             ", \"record\": " + std::to_string(p.record_no) + "}";
    } else {
      std::string name = players::plain_text(accounts::shown_name(r.player_name));
      name.append(columns(name) < 27 ? 27 - columns(name) : 1, ' ');
      std::string wallet = money(r.player_wallet);
      wallet.append(columns(wallet) < 16 ? 16 - columns(wallet) : 1, ' ');
      out += name + wallet + players::plain_text(field_text(r.save_date)) + "\n";
    }
    first = false;
    if (out.size() >= 64 * 1024) {
      std::cout << out;
      out.clear();
    }
  });
  if (json) out += first ? "]\n" : "\n]\n";
  std::cout << out << std::flush;
}

std::string quoted(const std::string& typed) {
  return "\"" + players::typed_text(typed) + "\"";
}

std::vector<std::string> keys_of(const std::string& typed) {
  std::vector<std::string> keys = accounts::keys_for_name(typed);
  if (keys.empty()) throw accounts::AdminRefusal("a player's name is needed, e.g. \"JOHN DOE\"");
  // The bytes as typed come first: a host may have written the name in UTF-8 itself.
  const std::optional<std::string> cp437 = players::cp437_of_typed(typed);
  if (cp437 && *cp437 != typed) {
    for (std::string& key : accounts::keys_for_name(*cp437)) keys.push_back(std::move(key));
  }
  return keys;
}

// After the line saying what the change made: what it could not.
int screen_not_rebuilt(const accounts::ScreenNotRebuilt& failure, const Place& place) {
  std::cout << std::flush;
  std::cerr << "dicey-players: the change is made, but " << players::typed_text(place.hicard)
            << " was not rebuilt: " << players::typed_text(failure.what())
            << "; the door rebuilds it when its next caller leaves\n";
  return exit_screen_not_rebuilt;
}

int run(const Options& options) {
  const std::vector<std::string>& cmd = options.command;
  const std::string& verb = cmd[0];
  const auto arguments = [&](std::size_t n) {
    if (cmd.size() != n + 1) throw UsageError(verb + " takes " + std::to_string(n) + " argument(s)");
  };
  if (verb == "list") {
    const bool json = cmd.size() == 2 && cmd[1] == "--json";
    if (cmd.size() > 2 || (cmd.size() == 2 && !json)) throw UsageError("list takes only --json");
    const Place place = place_of(options);
    list(accounts::PlayerAdmin(place.accounts, place.hicard, options.wait), json);
    return 0;
  }
  if (verb == "set") {
    arguments(2);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    const std::optional<float> amount = accounts::wallet_amount(cmd[2]);
    if (!amount) {
      throw accounts::AdminRefusal("AMOUNT must be a number of dollars from 0 to " +
                                   platform::trimmed(std::numeric_limits<float>::max()) + ", not " +
                                   quoted(cmd[2]));
    }
    const Place place = place_of(options);
    accounts::PlayerAdmin admin(place.accounts, place.hicard, options.wait);
    accounts::PlayerEntry was;
    std::optional<accounts::ScreenNotRebuilt> screen;
    try {
      was = admin.set_wallet(keys, *amount);
    } catch (const accounts::ScreenNotRebuilt& failure) {
      was = failure.changed;
      screen = failure;
    }
    std::cout << players::plain_text(accounts::shown_name(was.record.player_name)) << ": wallet "
              << money(*amount) << " (was " << money(was.record.player_wallet) << ")\n";
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "remove") {
    arguments(1);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    const Place place = place_of(options);
    accounts::PlayerAdmin admin(place.accounts, place.hicard, options.wait);
    accounts::PlayerEntry was;
    std::optional<accounts::ScreenNotRebuilt> screen;
    try {
      was = admin.remove(keys);
    } catch (const accounts::ScreenNotRebuilt& failure) {
      was = failure.changed;
      screen = failure;
    }
    std::cout << players::plain_text(accounts::shown_name(was.record.player_name)) << " removed (wallet "
              << money(was.record.player_wallet) << "); record " << was.record_no
              << " is free for a new player\n";
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "purge") {
    if (cmd.size() != 3 || cmd[1] != "--before") throw UsageError("purge takes --before MM-DD-YYYY");
    const std::optional<platform::Date> cutoff = accounts::date_value(cmd[2]);
    if (!cutoff) throw accounts::AdminRefusal("the date must be a day as MM-DD-YYYY, not " + quoted(cmd[2]));
    const Place place = place_of(options);
    accounts::PlayerAdmin admin(place.accounts, place.hicard, options.wait);
    accounts::PurgeResult result;
    std::optional<accounts::ScreenNotRebuilt> screen;
    try {
      result = admin.purge_before(*cutoff);
    } catch (const accounts::ScreenNotRebuilt& failure) {
      result = failure.purged;
      screen = failure;
    }
    std::cout << "Freed " << result.freed << (result.freed == 1 ? " player" : " players")
              << " last seen before " << cmd[2];
    if (result.undated != 0) std::cout << "; kept " << result.undated << " whose date cannot be read";
    std::cout << "\n";
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  throw UsageError("unknown command " + quoted(verb));
}

}  // namespace

int main(int argc, char** argv) {
  // A full disk, or a file size limit, is a write that fails, not the end of the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-players", usage_text))
    return *answered;
  Options options;
  try {
    options = parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "dicey-players: " << e.what() << "\n" << usage_text;
    return exit_usage;
  }
  try {
    return run(options);
  } catch (const UsageError& e) {
    std::cerr << "dicey-players: " << e.what() << "\n" << usage_text;
    return exit_usage;
  } catch (const accounts::NoSuchPlayer&) {
    std::cerr << "dicey-players: no player " << quoted(options.command[1])
              << " in the player file; nothing changed\n";
  } catch (const accounts::AtTheTable& e) {
    std::cerr << "dicey-players: " << accounts::at_the_table_text(e.players(), players::plain_text)
              << " on a node; nothing changed (try again once the visit has ended)\n";
  } catch (const accounts::AdminRefusal& e) {
    std::cerr << "dicey-players: " << players::typed_text(e.what()) << "; nothing changed\n";
  } catch (const std::exception& e) {
    std::cerr << "dicey-players: " << players::typed_text(e.what()) << "\n";
  }
  return exit_refused;
}

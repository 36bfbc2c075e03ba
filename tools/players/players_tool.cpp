// dicey-players: the player file's own tool. Lists and shows players, sets, gives or
// takes money, renames, frees a player's record or every player not seen since a day,
// and starts a new season, beside running nodes (it takes their lock); it rebuilds the
// high rollers screen after a change and logs every change in DICEY.LOG.
// Exit status: 0 done, 1 refused or failed (nothing changed), 2 a bad command line,
// 3 changed but the high rollers screen not rebuilt.
#include "tools/players/players_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "accounts/player_admin.h"
#include "door/door_settings.h"
#include "platform/files/file_name.h"
#include "platform/files/files.h"
#include "platform/os/clock.h"
#include "platform/os/failure.h"
#include "platform/os/options.h"
#include "platform/os/refusal.h"
#include "platform/os/standard_options.h"
#include "platform/text/number_text.h"
#include "platform/text/utf8_text.h"
#include "tools/players/change_log.h"
#include "tools/players/season_archive.h"
#include "tools/players/shown_text.h"

namespace {

// Used twice: as the answer to a help request, and behind the reason in every wrong_use refusal,
// so a mistyped command prints both. A change to a verb's words in run() needs the same change
// here.
constexpr const char* usage_text =
    "usage: dicey-players [--home DIR | --file PATH] [--wait SECONDS] COMMAND\n"
    "Looks after the door's player file (DIR/PLAYERS.DAT, or PATH), beside running nodes.\n"
    "\n"
    "  list [--json]               every player, richest first: name, wallet, last visit\n"
    "                              and the host's user key, where the host gives one\n"
    "  show \"FIRST LAST\"           the record number, wallet, last visit and user key\n"
    "  set \"FIRST LAST\" AMOUNT     set the player's wallet to AMOUNT dollars\n"
    "  give \"FIRST LAST\" [-]AMOUNT add AMOUNT dollars, or take them (never below 0)\n"
    "  rename \"OLD\" \"NEW\"          give the player's record the name NEW\n"
    "  remove \"FIRST LAST\"         free the player's record for a new player\n"
    "  purge --before MM-DD-YYYY   free every player whose last visit is before that day\n"
    "  season --archive DIR        keep the season in a dated folder under DIR, then\n"
    "                              start every player afresh\n"
    "  remove, purge and season take --dry-run: say what would be done, change nothing\n"
    "\n"
    "  --home DIR      the door's home folder (default: the current folder)\n"
    "  --file PATH     the player file itself; the high rollers screen goes beside it\n"
    "  --wait SECONDS  how long to wait for a node's lock (default: 5, as the door)\n"
    "  --help, -h      show this text\n"
    "  --version       show the version\n"
    "A change rebuilds hicard.scr and is logged in DICEY.LOG. A refusal changes nothing\n"
    "and exits 1; a change made whose hicard.scr could not be rebuilt exits 3.\n";

// Nothing here retries, so a script acts on these numbers. After 3 the change stands: running the
// same give again would add the money a second time, where after 2 no command was begun.
constexpr int exit_refused = 1;
constexpr int exit_usage = 2;
constexpr int exit_screen_not_rebuilt = 3;

// What parse() makes of the command line, before any disk is touched. When help is set the rest
// may be only half filled, so run_tool looks at help first.
struct Options {
  bool help = false;
  std::string home;
  std::string file;
  platform::LockWait wait;
  // The verb and then its own words, e.g. {"give", "JOHN DOE", "-50"}. Never empty once parse()
  // returns without help, which run() relies on when it reads the first element.
  std::vector<std::string> command;
};

// A wrong command line: why, and the usage.
platform::Refusal wrong_use(const std::string& why) {
  // The text goes out as it stands, so words taken from the command line are made printable by the
  // callers that put them in.
  return {exit_usage, "dicey-players: " + why + "\n" + usage_text};
}

// Where the player file and the high rollers screen are: the names the door opens in
// its home, found whatever their case, or the file given and its own folder.
struct Place {
  std::string home;
  std::string accounts;
  std::string hicard;
  std::string log;
};

// Commands call this after their arguments have been checked, so a bad name or amount is refused
// before the disk is asked for anything.
Place place_of(const Options& options, const platform::Disk& disk) {
  std::string home = options.home.empty() ? "." : options.home;
  // parse() refuses --home together with --file, so replacing home here loses nothing the user
  // gave. The screen, the log and the season's settings are then all looked for in the file's own
  // folder.
  if (!options.file.empty()) {
    platform::check_file_name(options.file);
    home = platform::split_path(options.file).dir;
  }
  // Asked before any name is resolved, so a mistyped folder is reported as that and not as a
  // player file that is missing.
  const std::optional<platform::DiskEntry> entry = disk.stat(home);
  if (!entry || !entry->folder) throw accounts::AdminRefusal("no home folder at " + home);
  const platform::FileSystem files(disk, home);
  // A path given with --file is used exactly as typed; only the names the tool itself supplies go
  // through resolve.
  return {home, options.file.empty() ? files.resolve("PLAYERS.DAT") : options.file,
          files.resolve("hicard.scr"), files.resolve("DICEY.LOG")};
}

Options parse(int argc, char** argv) {
  enum Opt { home = 1, file, wait, dry_run, help };
  // Words after the verb must reach the command untouched: list checks --json itself, and the -50
  // of a give is an amount, not an option.
  const platform::OptionGrammar grammar{{
                                            {home, {"--home"}, true},
                                            {file, {"--file"}, true},
                                            {wait, {"--wait"}, true},
                                            {dry_run, {"--dry-run"}},
                                            {help, {"--help", "-h"}},
                                        },
                                        platform::OptionStyle::leading};
  Options options;
  bool dry = false;
  // Arguments are taken from left to right and the first wrong one throws. A repeated --home,
  // --file or --wait simply overwrites the earlier value.
  for (const platform::Argument& a : platform::read_arguments(argc, argv, grammar)) {
    using Kind = platform::Argument::Kind;
    if (a.kind == Kind::unknown_option) throw wrong_use("unknown option " + players::typed_text(a.written));
    if (a.kind == Kind::missing_value) throw wrong_use(a.written + " needs a value");
    if (a.kind == Kind::word) {
      options.command.push_back(a.value);
    } else if (a.id == home) {
      options.home = a.value;
    } else if (a.id == file) {
      options.file = a.value;
    } else if (a.id == wait) {
      // The wallet's number reader is borrowed, so fractions work: "2.5" becomes 2.5 * 1000 = 2500
      // milliseconds. What is left below a millisecond is cut off by the cast.
      const std::optional<float> seconds = accounts::wallet_amount(a.value);
      if (!seconds || *seconds > 86400) throw wrong_use("--wait takes seconds from 0 to 86400");
      options.wait.limit = std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    } else if (a.id == dry_run) {
      dry = true;
    } else {
      options.help = true;
      // Leaves at once, before the checks below, so asking for help needs no command.
      return options;
    }
  }
  // These checks wait until all arguments are read, because the two options may come in either
  // order.
  if (!options.home.empty() && !options.file.empty()) throw wrong_use("give --home or --file, not both");
  if (options.command.empty()) throw wrong_use("no command");
  // Given before the command, it is the command's all the same.
  if (dry) options.command.emplace_back("--dry-run");
  return options;
}

// Takes the whole width of a fixed field, without stopping at a zero byte, so padding and odd
// bytes come along. Callers clean the text for the terminal or quote it for JSON.
std::string field_text(const auto& field) {
  return std::string(field.data(), field.size());
}

// Columns on the terminal, counting each UTF-8 character once.
std::size_t columns(const std::string& text) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. "É" is C3 89 in UTF-8: C3
  // masks to C0 and counts, 89 masks to 80 and does not, so the two bytes make one column.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The one way a wallet is written for people, on the terminal and in the log, so the same amount
// reads alike in both. JSON output takes the bare number instead.
std::string money(float wallet) {
  return "$" + platform::trimmed(accounts::counted_wallet(wallet));
}

void list(const accounts::PlayerAdmin& admin, bool json) {
  // Printed as the records are read, a slice at a time, so memory stays small.
  // The key column only where the host gives keys: a listing without any is as it was.
  const bool keys = !json && admin.any_user_key();
  std::string out = json   ? "["
                    : keys ? "NAME                       WALLET          LAST VISIT  USER KEY\n"
                           : "NAME                       WALLET          LAST VISIT\n";
  bool first = true;
  admin.each_player([&](const accounts::PlayerEntry& p) {
    const accounts::PlayerRecord& r = p.record;
    if (json) {
      // The comma goes before each object but the first, so no look ahead is needed to tell which
      // one is last.
      out += first ? "\n" : ",\n";
      out += "  {\"name\": " + platform::json_string(accounts::shown_name(r.player_name)) +
             ", \"wallet\": " + players::json_number(accounts::counted_wallet(r.player_wallet)) +
             ", \"date\": " + platform::json_string(field_text(r.save_date)) +
             ", \"record\": " + std::to_string(p.record_no) +
             (p.user_key.empty() ? "" : ", \"key\": " + platform::json_string(p.user_key)) + "}";
    } else {
      std::string name = players::plain_text(accounts::shown_name(r.player_name));
      // Pads to 27 columns, the width of the heading: "JOHN DOE" takes 8 and gets 19 spaces. A
      // name of 27 columns or more still gets one, so it never runs into the wallet.
      name.append(columns(name) < 27 ? 27 - columns(name) : 1, ' ');
      std::string wallet = money(r.player_wallet);
      // The same rule with 16 columns: "$1000" takes 5 and gets 11 spaces.
      wallet.append(columns(wallet) < 16 ? 16 - columns(wallet) : 1, ' ');
      out += name + wallet + players::plain_text(field_text(r.save_date));
      if (keys && !p.user_key.empty()) out += "  " + p.user_key;
      out += "\n";
    }
    // Kept as a flag because an empty buffer does not mean nothing was listed: the buffer is
    // cleared after every 64 KiB.
    first = false;
    if (out.size() >= 64 * 1024) {
      std::cout << out;
      out.clear();
    }
  });
  // With no players this closes the bracket straight away and prints "[]", which is still valid
  // JSON; otherwise the bracket gets its own line.
  if (json) out += first ? "]\n" : "\n]\n";
  std::cout << out << std::flush;
}

std::string quoted(const std::string& typed) {
  return "\"" + players::typed_text(typed) + "\"";
}

// Gives the spellings under which an existing player may be found, for the admin calls to try. For
// the single spelling that is written into a record, see new_key_of.
std::vector<std::string> keys_of(const std::string& typed) {
  std::vector<std::string> keys = accounts::keys_for_name(typed);
  if (keys.empty()) throw accounts::AdminRefusal("a player's name is needed, e.g. \"JOHN DOE\"");
  // The bytes as typed come first: a host may have written the name in UTF-8 itself.
  const std::optional<std::string> cp437 = players::cp437_of_typed(typed);
  // Plain ASCII is the same in both encodings and adds no second set. "JOSÉ" typed in UTF-8 is
  // five bytes, in code page 437 four, so both forms are looked for.
  if (cp437 && *cp437 != typed) {
    for (std::string& key : accounts::keys_for_name(*cp437)) keys.push_back(std::move(key));
  }
  return keys;
}

// After the line saying what the change made: what it could not.
int screen_not_rebuilt(const accounts::ScreenNotRebuilt& failure, const Place& place) {
  // Flushed so that the success line stands before this one when both streams go to the same
  // terminal.
  std::cout << std::flush;
  std::cerr << "dicey-players: the change is made, but " << players::typed_text(place.hicard)
            << " was not rebuilt: " << players::typed_text(failure.what())
            << "; the door rebuilds it when its next caller leaves\n";
  return exit_screen_not_rebuilt;
}

// The season's starting wallet: a new player's, so that a season starts everyone as
// the door starts a newcomer, by the home's own settings. The settings are read as the
// door reads them, by the door's own loader on the machine's disk.
float starting_wallet(const Place& place, const platform::Disk& disk) {
  auto loaded = door::load_door_settings(platform::FileSystem(disk, place.home).resolve(door::settings_file));
  // The loader gives back either the settings or a text saying what is wrong. A fault refuses the
  // season, and season() asks before it starts the change, so the players are left as they were.
  if (auto* fault = std::get_if<std::string>(&loaded)) throw accounts::AdminRefusal(*fault);
  return std::get<door::DoorSettings>(loaded).start_wallet;
}

// The name as the log line carries it: the record's bytes, control codes made "?" there.
std::string logged_name(const accounts::PlayerRecord& record) {
  return accounts::shown_name(record.player_name);
}

// For the terminal only; log lines take logged_name, whose bytes are marked by the log itself.
std::string shown(const accounts::PlayerRecord& record) {
  return players::plain_text(accounts::shown_name(record.player_name));
}

// Runs a change; a ScreenNotRebuilt is the change made all the same: its result is
// taken from it, and the screen's failure said once the change has been.
template <typename Change, typename Result>
std::optional<accounts::ScreenNotRebuilt> made(Change change, Result& result,
                                               Result accounts::ScreenNotRebuilt::*carried) {
  try {
    // Anything else thrown here passes through with result not filled in, and run_tool turns it
    // into a refusal. Code after made() may therefore count on a finished change or a finished dry
    // run.
    result = change();
  } catch (const accounts::ScreenNotRebuilt& failure) {
    // The member pointer picks the part of the exception that matches the command: the changed
    // entry for set, give, rename and remove, the purge result for purge, the season result for
    // season.
    result = failure.*carried;
    return failure;
  }
  return std::nullopt;
}

// The key a record takes for a name typed as the BBS gives it: the file's code page
// where a UTF-8 terminal typed it, the free mark dropped as the door drops it.
std::string new_key_of(const std::string& typed) {
  const std::optional<std::string> cp437 = players::cp437_of_typed(typed);
  // Unlike keys_of, the code page form is preferred over the typed bytes, which serve only when
  // there is no such form. The first key is the one to store.
  std::vector<std::string> keys = accounts::keys_for_name(cp437.value_or(typed));
  if (keys.empty()) throw accounts::AdminRefusal("a player's name is needed, e.g. \"JOHN DOE\"");
  return keys.front();
}

// The arguments after the verb, with --dry-run taken out wherever it stands.
accounts::Run dry_run_of(std::vector<std::string>& args) {
  const auto dry = std::find(args.begin(), args.end(), std::string("--dry-run"));
  if (dry == args.end()) return accounts::Run::for_real;
  // Taken out so that the argument counts hold with or without it: remove "JOHN DOE" --dry-run
  // leaves two words, the same as a real remove.
  args.erase(dry);
  return accounts::Run::dry;
}

int season(const Options& options, const platform::Disk& disk, const std::string& archive_dir,
           accounts::Run run) {
  const Place place = place_of(options, disk);
  accounts::PlayerAdmin admin(disk, place.accounts, place.hicard, options.wait);
  platform::SystemClock clock;
  const players::SeasonArchive archive(disk, archive_dir, clock.today());
  const platform::FileSystem files(disk, place.home);
  // Each entry pairs where a file lies now with the name it gets in the archive. The player file
  // is not among them, because its bytes come through the reader given to keep.
  const std::vector<players::KeptFile> others{
      {place.hicard, "hicard.scr"},
      {files.resolve("league.scr"), "league.scr"},
      {files.resolve("league.json"), "league.json"},
      {files.resolve("league/STANDING.DLT"), "STANDING.DLT"},
  };
  const std::string players_name = platform::split_path(place.accounts).base;
  // Read before start_season so that a fault in the settings stops the season while nothing has
  // been written.
  const float wallet = starting_wallet(place, disk);
  // The folder a dry run reports. In a real season the callback below replaces it with the folder
  // the archive says it used.
  std::string folder = archive.next_folder();
  // Named before the season: it writes a hicard.scr of its own afterwards.
  std::string kept = players_name;
  for (const players::KeptFile& file : archive.existing(others)) kept += ", " + file.name;
  // Handed to start_season instead of being called here, so the player file is copied through the
  // admin's own reader. A failed copy becomes an AdminRefusal, which ends the command with exit 1.
  const auto keep = [&](const accounts::PlayerAdmin::FileReader& read) {
    try {
      folder = archive.keep(players_name, read, others, place.accounts);
    } catch (const std::exception& e) {
      throw accounts::AdminRefusal(std::string("the last season could not be kept: ") + e.what());
    }
  };
  accounts::SeasonResult result;
  const std::optional<accounts::ScreenNotRebuilt> screen = made(
      [&] { return admin.start_season(wallet, keep, run); }, result, &accounts::ScreenNotRebuilt::season);
  const bool dry = run == accounts::Run::dry;
  std::cout << (dry ? "Would keep " : "Kept ") << players::typed_text(kept) << " in "
            << players::typed_text(folder) << "\n"
            << (dry ? "Would start " : "Started ") << result.players
            << (result.players == 1 ? " player" : " players") << " afresh with " << money(wallet) << "\n";
  // Players sitting at a node do not stop a season, so the user is told that what they win or lose
  // will still reach the new wallet.
  if (!result.seated.empty()) {
    std::cout << accounts::at_the_table_text(result.seated, players::plain_text)
              << ": the visit's winnings or losses go onto the new wallet\n";
  }
  // Returns before the log is written, so a dry run leaves no line there.
  if (dry) {
    std::cout << "Nothing changed (dry run)\n";
    return 0;
  }
  // Logged even when the screen failed, because the players have been changed by then. A log that
  // cannot be written is reported by write() and does not alter the exit status.
  players::ChangeLog(disk, place.log, place.accounts)
      .write("season: " + std::to_string(result.players) + (result.players == 1 ? " player" : " players") +
             " afresh, wallet -> " + money(wallet) + "; the last season kept in " + folder);
  return screen ? screen_not_rebuilt(*screen, place) : 0;
}

int run(const Options& options, const platform::Disk& disk) {
  // A copy, because dry_run_of removes a word from it while options stays as typed for the
  // messages in run_tool.
  std::vector<std::string> cmd = options.command;
  const std::string verb = cmd[0];
  const accounts::Run run_kind = dry_run_of(cmd);
  const bool dry = run_kind == accounts::Run::dry;
  // Refused and not ignored: a set given with --dry-run would otherwise change the wallet for
  // real.
  if (dry && verb != "remove" && verb != "purge" && verb != "season") {
    throw wrong_use("--dry-run is for remove, purge and season, not " + players::typed_text(verb));
  }
  const auto arguments = [&](std::size_t n) {
    // The verb itself stands at index 0, hence n + 1: set takes 2 arguments and needs 3 words.
    if (cmd.size() != n + 1) throw wrong_use(verb + " takes " + std::to_string(n) + " argument(s)");
  };
  if (verb == "list") {
    const bool json = cmd.size() == 2 && cmd[1] == "--json";
    if (cmd.size() > 2 || (cmd.size() == 2 && !json)) throw wrong_use("list takes only --json");
    const Place place = place_of(options, disk);
    list(accounts::PlayerAdmin(disk, place.accounts, place.hicard, options.wait), json);
    return 0;
  }
  if (verb == "show") {
    arguments(1);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    const Place place = place_of(options, disk);
    const accounts::ShownPlayer player =
        accounts::PlayerAdmin(disk, place.accounts, place.hicard, options.wait).show(keys);
    const accounts::PlayerRecord& r = player.entry.record;
    std::cout << "name:         " << shown(r) << "\n"
              << "record:       " << player.entry.record_no << "\n"
              << "wallet:       " << money(r.player_wallet) << "\n"
              << "last visit:   " << players::plain_text(field_text(r.save_date)) << "\n"
              << "at the table: " << (player.at_the_table ? "yes" : "no") << "\n";
    if (!player.entry.user_key.empty()) std::cout << "user key:     " << player.entry.user_key << "\n";
    return 0;
  }
  if (verb == "set" || verb == "give") {
    arguments(2);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    const bool give = verb == "give";
    // Empty means the text was not a usable amount. Only give accepts a sign; for set a minus ends
    // in the refusal below, before the player file is opened.
    std::optional<double> amount;
    if (give) {
      amount = accounts::signed_amount(cmd[2]);
    } else if (const std::optional<float> wallet = accounts::wallet_amount(cmd[2])) {
      amount = *wallet;
    }
    if (!amount) {
      throw accounts::AdminRefusal(std::string("AMOUNT must be a number of dollars from 0 to ") +
                                   platform::trimmed(std::numeric_limits<float>::max()) +
                                   (give ? ", with - to take it" : "") + ", not " + quoted(cmd[2]));
    }
    const Place place = place_of(options, disk);
    accounts::PlayerAdmin admin(disk, place.accounts, place.hicard, options.wait);
    // Receives the entry as it was before the change, which is where the old wallet in the output
    // and the log comes from.
    accounts::PlayerEntry was;
    const std::optional<accounts::ScreenNotRebuilt> screen = made(
        [&] {
          return give ? admin.give(keys, *amount) : admin.set_wallet(keys, static_cast<float>(*amount));
        },
        was, &accounts::ScreenNotRebuilt::changed);
    // The admin returns only the old entry, so the new wallet of a give is worked out again from
    // it: 100 with -30 gives 70. For set, the amount began as a float, so casting it back loses
    // nothing.
    const float after = give ? accounts::given_wallet(was.record.player_wallet, *amount).value_or(0)
                             : static_cast<float>(*amount);
    std::cout << shown(was.record) << ": wallet " << money(after) << " (was "
              << money(was.record.player_wallet) << ")\n";
    // The sign is put in front by hand and the amount made positive, so that taking 50 reads
    // "-$50" and not "$-50".
    players::ChangeLog(disk, place.log, place.accounts)
        .write(verb + " " + logged_name(was.record) +
               (give ? std::string(" ") + (*amount < 0 ? "-" : "+") +
                           money(static_cast<float>(std::abs(*amount)))
                     : std::string()) +
               ": wallet " + money(was.record.player_wallet) + " -> " + money(after));
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "rename") {
    arguments(2);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    // Every spelling the new name could already stand under, passed along with the single key to
    // store, so a clash is found whichever way the other record was written.
    const std::vector<std::string> new_keys = keys_of(cmd[2]);
    const std::string new_key = new_key_of(cmd[2]);
    const Place place = place_of(options, disk);
    accounts::PlayerAdmin admin(disk, place.accounts, place.hicard, options.wait);
    accounts::PlayerEntry was;
    std::optional<accounts::ScreenNotRebuilt> screen;
    try {
      screen = made([&] { return admin.rename(keys, new_key, new_keys); }, was,
                    &accounts::ScreenNotRebuilt::changed);
    } catch (const accounts::NameTaken& taken) {
      // Turned into a refusal that names the record in the way, so the user can look at it or
      // remove it first.
      throw accounts::AdminRefusal("record " + std::to_string(taken.holder().record_no) + " is the player " +
                                   shown(taken.holder().record) + " already");
    }
    // Built from the stored field and not from what was typed, so the output and the log show the
    // name the record really carries.
    const std::string new_name = accounts::shown_name(accounts::name_field(new_key));
    std::cout << shown(was.record) << " is now " << players::plain_text(new_name) << " (record "
              << was.record_no << ", wallet " << money(was.record.player_wallet) << ")\n";
    // A rename leaves the wallet alone, but the line still gives it before and after, as the lines
    // for the other changes to one player do.
    players::ChangeLog(disk, place.log, place.accounts)
        .write("rename " + logged_name(was.record) + " to " + new_name + ": wallet " +
               money(was.record.player_wallet) + " -> " + money(was.record.player_wallet));
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "remove") {
    arguments(1);
    const std::vector<std::string> keys = keys_of(cmd[1]);
    const Place place = place_of(options, disk);
    accounts::PlayerAdmin admin(disk, place.accounts, place.hicard, options.wait);
    accounts::PlayerEntry was;
    const std::optional<accounts::ScreenNotRebuilt> screen =
        made([&] { return admin.remove(keys, run_kind); }, was, &accounts::ScreenNotRebuilt::changed);
    // The wallet is shown because freeing the record gives it up; after a real remove this line
    // and the log tell what it held.
    std::cout << shown(was.record) << (dry ? " would be removed (wallet " : " removed (wallet ")
              << money(was.record.player_wallet) << "); record " << was.record_no
              << (dry ? " would be free for a new player; nothing changed (dry run)\n"
                      : " is free for a new player\n");
    if (dry) return 0;
    players::ChangeLog(disk, place.log, place.accounts)
        .write("remove " + logged_name(was.record) + ": record " + std::to_string(was.record_no) +
               " freed, wallet " + money(was.record.player_wallet) + " -> " + money(0));
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "purge") {
    // A missing --before is a wrong command line and exits 2, while a date that cannot be read is
    // refused below with exit 1.
    if (cmd.size() != 3 || cmd[1] != "--before") throw wrong_use("purge takes --before MM-DD-YYYY");
    const std::optional<platform::Date> cutoff = accounts::date_value(cmd[2]);
    if (!cutoff) throw accounts::AdminRefusal("the date must be a day as MM-DD-YYYY, not " + quoted(cmd[2]));
    const Place place = place_of(options, disk);
    accounts::PlayerAdmin admin(disk, place.accounts, place.hicard, options.wait);
    accounts::PurgeResult result;
    const std::optional<accounts::ScreenNotRebuilt> screen = made(
        [&] { return admin.purge_before(*cutoff, run_kind); }, result, &accounts::ScreenNotRebuilt::purged);
    if (dry) {
      // Only a dry run names each player on the terminal. A real purge prints the count there and
      // puts the names in the log.
      for (const accounts::PlayerEntry& p : result.players) {
        std::cout << "Would free " << shown(p.record) << " (wallet " << money(p.record.player_wallet)
                  << ", last visit " << players::plain_text(field_text(p.record.save_date)) << ", record "
                  << p.record_no << ")\n";
      }
    }
    std::cout << (dry ? "Would free " : "Freed ") << result.freed
              << (result.freed == 1 ? " player" : " players") << " last seen before " << cmd[2];
    // A record without a readable last visit cannot be shown to be older than the day given, so it
    // is kept and counted.
    if (result.undated != 0) std::cout << "; kept " << result.undated << " whose date cannot be read";
    std::cout << (dry ? "; nothing changed (dry run)\n" : "\n");
    if (dry) return 0;
    const players::ChangeLog log(disk, place.log, place.accounts);
    // One line for each player freed, with the wallet lost, so a single player can be found in the
    // log later. If nobody was freed, nothing is logged.
    for (const accounts::PlayerEntry& p : result.players) {
      log.write("purge " + logged_name(p.record) + " (last visit " + field_text(p.record.save_date) +
                "): record " + std::to_string(p.record_no) + " freed, wallet " +
                money(p.record.player_wallet) + " -> " + money(0));
    }
    return screen ? screen_not_rebuilt(*screen, place) : 0;
  }
  if (verb == "season") {
    if (cmd.size() != 3 || cmd[1] != "--archive") throw wrong_use("season takes --archive DIR");
    return season(options, disk, cmd[2], run_kind);
  }
  // Reached only when no verb matched, since each branch above returns or throws.
  throw wrong_use("unknown command " + quoted(verb));
}

}  // namespace

// Standard options are answered first, then the line is parsed and the command run. What is thrown
// on the way ends here as one message and an exit status; the 3 for a screen not rebuilt is
// returned by run() and does not pass through the handlers.
int players::run_tool(int argc, char** argv, const platform::Disk& disk) {
  if (const auto answered = platform::answer_standard_option(argc, argv, "dicey-players", usage_text))
    return *answered;
  // Declared outside the try so that the handlers can still quote the command.
  Options options;
  try {
    options = parse(argc, argv);
    if (options.help) return platform::answer(usage_text);
    return run(options, disk);
  } catch (const platform::Refusal& refusal) {
    return platform::told(refusal);
  } catch (const accounts::NoSuchPlayer&) {
    return platform::told({exit_refused, "dicey-players: no player " + quoted(options.command[1]) +
                                             " in the player file; nothing changed\n"});
  } catch (const accounts::AtTheTable& e) {
    return platform::told(
        {exit_refused, "dicey-players: " + accounts::at_the_table_text(e.players(), players::plain_text) +
                           " on a node; nothing changed (try again once the visit has ended)\n"});
  } catch (const accounts::AdminRefusal& e) {
    return platform::told(
        {exit_refused, "dicey-players: " + players::typed_text(e.what()) + "; nothing changed\n"});
  } catch (const std::exception& e) {
    return platform::told({exit_refused, "dicey-players: " + players::typed_text(e.what()) + "\n"});
  }
}

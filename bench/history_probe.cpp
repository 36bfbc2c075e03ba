// Measures the table's history: the real door's throw with DICEY.DB kept and without,
// doors throwing at once on one DICEY.DB, the history screen on a large database, and
// the sealed dice against the table's die. scripts/bench-history runs it and weighs each
// figure against its limit; each figure is printed as "name value".
//
//   dicey_history_probe throws DOOR HOME THROWS ROUNDS
//   dicey_history_probe crowd DOOR HOME NODES THROWS
//   dicey_history_probe fixture DB THROWS CALLER
//   dicey_history_probe screen DOOR HOME SHOWS
//   dicey_history_probe sealed THROWS
//
// HOME holds the screens and node1 .. nodeN, each with the DOOR.CFG of a player of its
// own; a door runs in HOME, as dicey-launch runs it, so every node shares HOME/DICEY.DB.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "history/database.h"
#include "history/sealed_dice.h"
#include "table/bet_kinds.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string prompt = "Select Bet  or  (?)  > ";
const std::string page_question = "More  Y/N  ? ";

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "dicey_history_probe: %s\n", why.c_str());
  std::exit(2);
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) fail("the door's line is gone");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads until `marker`, answering any page question on the way; what came with it.
std::string read_until(int fd, const std::string& marker) {
  std::string seen;
  for (;;) {
    if (seen.find(marker) != std::string::npos) return seen;
    if (seen.size() >= page_question.size() &&
        seen.compare(seen.size() - page_question.size(), page_question.size(), page_question) == 0) {
      send_all(fd, "\r");
      seen.clear();
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) fail("the door sent nothing for a minute");
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) fail("the door closed the line before " + marker);
    seen.append(buffer, static_cast<std::size_t>(n));
  }
}

struct Door {
  pid_t pid = -1;
  int line = -1;
};

// Starts the door for `node` in `home`; with `gate` (a pipe made close-on-exec) the
// door's program runs only once the pipe's writing end closes, so that many start at
// once. Every other door's line is close-on-exec, so a hang-up reaches its door alone.
Door start_door(const std::string& door, const std::string& home, int node, const int* gate = nullptr) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) fail("socketpair");
  Door d;
  d.pid = ::fork();
  if (d.pid < 0) fail("fork");
  if (d.pid == 0) {
    ::fcntl(ends[1], F_SETFD, 0);
    if (gate != nullptr) {
      ::close(gate[1]);
      char byte;
      while (::read(gate[0], &byte, 1) > 0) {
      }
    }
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string com = "fd:" + std::to_string(ends[1]);
    ::setenv("DICEY_COM1", com.c_str(), 1);
    if (::chdir(home.c_str()) != 0) ::_exit(126);
    const std::string config = home + "/node" + std::to_string(node) + "/DOOR.CFG";
    ::execl(door.c_str(), door.c_str(), config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  d.line = ends[0];
  return d;
}

void stop_door(Door& door) {
  send_all(door.line, "q\r");
  for (;;) {
    pollfd p{door.line, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0) break;
    char buffer[4096];
    if (::read(door.line, buffer, sizeof buffer) <= 0) break;
  }
  ::close(door.line);
  ::waitpid(door.pid, nullptr, 0);
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each throw from its key to the table's next prompt.
std::vector<double> time_throws(int line, int throws) {
  std::vector<double> ms;
  for (int i = 0; i < throws; ++i) {
    const auto start = Clock::now();
    send_all(line, "t\r");
    read_until(line, prompt);
    ms.push_back(since(start));
  }
  return ms;
}

void print_latencies(const std::string& name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double share) {
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(ms.size()))) - 1;
    return ms[std::min(index, ms.size() - 1)];
  };
  std::printf("%s_p50_ms %.4f\n%s_p99_ms %.4f\n%s_max_ms %.4f\n", name.c_str(), at(0.5), name.c_str(),
              at(0.99), name.c_str(), ms.back());
}

void write_settings(const std::string& home, bool record) {
  std::ofstream(home + "/dicey.ini") << "[history]\nrecord = " << (record ? "on" : "off") << "\n";
}

// Visits with the history off and on take turns, so that both meet the same load.
int throws(const std::string& door_path, const std::string& home, int count, int rounds) {
  std::vector<double> off, on;
  for (int round = 0; round < rounds; ++round) {
    for (const bool record : {false, true}) {
      write_settings(home, record);
      Door door = start_door(door_path, home, 1);
      read_until(door.line, prompt);
      std::vector<double> ms = time_throws(door.line, count);
      (record ? on : off).insert((record ? on : off).end(), ms.begin(), ms.end());
      stop_door(door);
    }
  }
  print_latencies("throw_off", off);
  print_latencies("throw_on", on);
  return 0;
}

std::int64_t count_of(history::Database& db, const char* sql) {
  history::Statement query(db.handle(), sql);
  query.step();
  return query.integer(0);
}

// `nodes` doors released at one moment on a home with no DICEY.DB yet, each throwing
// `count` times; then what reached the database and the visit log.
int crowd(const std::string& door_path, const std::string& home, int nodes, int count) {
  write_settings(home, true);
  int gate[2];
  if (::pipe2(gate, O_CLOEXEC) != 0) fail("pipe");
  std::vector<Door> doors;
  for (int node = 1; node <= nodes; ++node) doors.push_back(start_door(door_path, home, node, gate));
  ::close(gate[0]);
  std::vector<std::vector<double>> ms(doors.size());
  std::vector<std::thread> callers;
  for (std::size_t i = 0; i < doors.size(); ++i) {
    callers.emplace_back([&, i] {
      read_until(doors[i].line, prompt);
      ms[i] = time_throws(doors[i].line, count);
      stop_door(doors[i]);
    });
  }
  ::close(gate[1]);
  for (std::thread& caller : callers) caller.join();
  std::vector<double> all;
  for (const auto& each : ms) all.insert(all.end(), each.begin(), each.end());
  print_latencies("crowd_throw", all);

  history::Database db(home + "/" + history::database_file, 5000, false);
  const std::int64_t kept = count_of(db, "SELECT count(*) FROM throws");
  const std::int64_t ended = count_of(db, "SELECT count(*) FROM visits WHERE ended IS NOT NULL");
  std::ifstream log(home + "/DICEY.LOG");
  long failures = 0;
  for (std::string line; std::getline(log, line);)
    failures += line.find("DICEY.DB not written") != std::string::npos;
  std::printf("crowd_throws_lost %lld\ncrowd_visits_unended %lld\ncrowd_log_failures %ld\n",
              static_cast<long long>(std::int64_t{nodes} * count - kept),
              static_cast<long long>(nodes - ended), failures);
  return 0;
}

// The table's die from a quick generator: the fixture needs its shape, not its secrecy.
class FixtureDice {
 public:
  int face() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    static constexpr int faces[12] = {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6};
    return faces[state_ % 12];
  }

 private:
  std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

std::string moment(std::time_t at) {
  std::tm parts{};
  ::gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A database of `total` throws in visits of 100 throws by 2,000 players, `caller` one
// of them, a pass line bet on every come-out, written in one transaction through the
// door's own schema.
int fixture(const std::string& path, long total, const std::string& caller) {
  constexpr int per_visit = 100;
  constexpr int players = 2000;
  history::Database db(path, 5000);
  db.execute("BEGIN");
  history::Statement visit(
      db.handle(),
      "INSERT INTO visits (id, player, node, started, ended, wallet_start, wallet_end, ending)"
      " VALUES (?1, ?2, 'node1', ?3, ?4, 3000, 3000, 'quit')");
  history::Statement throw_row(
      db.handle(),
      "INSERT INTO throws (visit, number, hand, first_die, second_die, point_before, made)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  history::Statement settlement(db.handle(),
                                "INSERT INTO settlements (visit, throw, seq, kind, stake, returned, result)"
                                " VALUES (?1, ?2, 1, ?3, 10, ?4, ?5)");
  const std::string pass_line{table::kind_info(table::BetKind::pass_line).name};
  FixtureDice dice;
  const std::time_t first = 1767225600;  // 2026-01-01
  const long visits = (total + per_visit - 1) / per_visit;
  long left = total;
  for (long v = 1; v <= visits; ++v) {
    const std::time_t start = first + v * 300;
    visit.bind(1, std::int64_t{v})
        .bind(2, v % players == 0 ? caller : "PLAYER " + std::to_string(v % players))
        .bind(3, moment(start))
        .bind(4, moment(start + 290))
        .run();
    int point = 0, hand = 1;
    for (int n = 1; n <= per_visit && left > 0; ++n, --left) {
      const int a = dice.face(), b = dice.face(), sum = a + b;
      const char* made = "none";
      int settled = -1;  // what the pass line got back, -1 when it rides on
      if (point == 0) {
        if (sum == 7 || sum == 11) {
          made = "natural";
          settled = 20;
        } else if (sum == 2 || sum == 3 || sum == 12) {
          made = "craps";
          settled = 0;
        } else {
          made = "point set";
        }
      } else if (sum == point) {
        made = "point made";
        settled = 20;
      } else if (sum == 7) {
        made = "seven-out";
        settled = 0;
      }
      throw_row.bind(1, std::int64_t{v})
          .bind(2, std::int64_t{n})
          .bind(3, std::int64_t{hand})
          .bind(4, std::int64_t{a})
          .bind(5, std::int64_t{b})
          .bind(6, std::int64_t{point})
          .bind(7, made)
          .run();
      if (settled >= 0) {
        settlement.bind(1, std::int64_t{v})
            .bind(2, std::int64_t{n})
            .bind(3, pass_line)
            .bind(4, std::int64_t{settled})
            .bind(5, settled > 0 ? "won" : "lost")
            .run();
      }
      if (point == 0 && settled < 0) {
        point = sum;
      } else if (point != 0 && settled >= 0) {
        if (sum == 7) ++hand;
        point = 0;
      }
    }
  }
  db.execute("COMMIT");
  std::printf("fixture_throws %ld\nfixture_visits %ld\n", total, visits);
  return 0;
}

// The history screen, from its key to the table's next prompt, `shows` times.
int screen(const std::string& door_path, const std::string& home, int shows) {
  write_settings(home, true);
  Door door = start_door(door_path, home, 1);
  read_until(door.line, prompt);
  std::vector<double> ms;
  std::string shown;
  for (int i = 0; i < shows; ++i) {
    const auto start = Clock::now();
    send_all(door.line, "l\r");
    shown = read_until(door.line, prompt);
    ms.push_back(since(start));
  }
  stop_door(door);
  if (shown.find("Your figures: ") == std::string::npos) fail("no history screen: " + shown);
  print_latencies("screen", ms);
  return 0;
}

// Exact fractions for the hand's length; the numbers stay far inside 128 bits.
__extension__ using Wide = __int128;

Wide common_divisor(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

struct Fraction {
  Wide num = 0, den = 1;
  Fraction(Wide n = 0, Wide d = 1) : num(n), den(d) {
    if (den < 0) num = -num, den = -den;
    const Wide g = common_divisor(num, den);
    if (g > 1) num /= g, den /= g;
  }
  double value() const { return static_cast<double>(num) / static_cast<double>(den); }
};
Fraction operator+(Fraction a, Fraction b) {
  return {a.num * b.den + b.num * a.den, a.den * b.den};
}
Fraction operator-(Fraction a, Fraction b) {
  return {a.num * b.den - b.num * a.den, a.den * b.den};
}
Fraction operator*(Fraction a, Fraction b) {
  return {a.num * b.num, a.den * b.den};
}
Fraction operator/(Fraction a, Fraction b) {
  return {a.num * b.den, a.den * b.num};
}

std::string text_of(Wide n) {
  std::string text;
  do text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
  while ((n /= 10) > 0);
  return text;
}

// The table's die: 1 with 1/12, 2 to 5 with 1/6, 6 with 1/4 (in twelfths).
constexpr std::array<int, 7> twelfths{0, 1, 2, 2, 2, 2, 3};

std::array<Fraction, 13> sum_chances() {
  std::array<Fraction, 13> chance{};
  for (int a = 1; a <= 6; ++a)
    for (int b = 1; b <= 6; ++b) chance[a + b] = chance[a + b] + Fraction(twelfths[a] * twelfths[b], 144);
  return chance;
}

// V = c + Q V over the hand's states (the come-out, and each point), where Q takes a
// roll that does not end the hand; solved for the come-out in closed form:
//   V(point s) = (c(s) + p(s) V(come-out)) / (p(s) + p(7))
//   V(come-out) = (c(come-out) + sum p(s) c(s) / (p(s) + p(7))) / (sum p(s) - sum p(s)^2 / (p(s) + p(7)))
// With c = 1 it is the mean number of rolls to the seven-out; with c = 2E - 1 it is the
// mean of their square.
template <typename Cost>
std::array<Fraction, 13> hand_moment(Cost cost) {
  const auto p = sum_chances();
  Fraction top = cost(0), points = 0, back = 0;
  for (const int s : {4, 5, 6, 8, 9, 10}) {
    top = top + p[s] * cost(s) / (p[s] + p[7]);
    points = points + p[s];
    back = back + p[s] * p[s] / (p[s] + p[7]);
  }
  std::array<Fraction, 13> v{};
  v[0] = top / (points - back);
  for (const int s : {4, 5, 6, 8, 9, 10}) v[s] = (cost(s) + p[s] * v[0]) / (p[s] + p[7]);
  return v;
}

// `count` sealed throws, a fresh secret each hand, played by the table's rules; each
// face's share against its chance and the mean rolls of a finished hand against the
// exact mean, with their standard errors.
int sealed(long count) {
  long faces[7] = {};
  long hands = 0, hand_rolls = 0, rolls = 0;
  history::SealedDice dice(nullptr);
  int point = 0, number = 0;
  dice.begin_hand();
  for (long i = 0; i < count; ++i) {
    ++number;
    const int a = dice.die(number, 1), b = dice.die(number, 2), sum = a + b;
    ++faces[a];
    ++faces[b];
    ++rolls;
    if (point == 0) {
      if (sum != 7 && sum != 11 && sum != 2 && sum != 3 && sum != 12) point = sum;
    } else if (sum == point) {
      point = 0;
    } else if (sum == 7) {
      point = 0;
      ++hands;
      hand_rolls += rolls;
      rolls = number = 0;
      dice.end_hand();
      dice.begin_hand();
    }
  }
  const auto mean = hand_moment([](int) { return Fraction(1); });
  const auto square = hand_moment([&](int s) { return Fraction(2) * mean[s] - Fraction(1); });
  const double variance = square[0].value() - mean[0].value() * mean[0].value();
  const double dice_thrown = 2.0 * static_cast<double>(count);
  for (int face = 1; face <= 6; ++face) {
    const double chance = twelfths[face] / 12.0;
    std::printf("sealed_face%d_share %.6f\nsealed_face%d_chance %.6f\nsealed_face%d_error %.6f\n", face,
                static_cast<double>(faces[face]) / dice_thrown, face, chance, face,
                std::sqrt(chance * (1 - chance) / dice_thrown));
  }
  std::printf(
      "sealed_hands %ld\nsealed_hand_mean %.6f\nsealed_hand_expected %.6f\nsealed_hand_exact %s/%s\n"
      "sealed_hand_error %.6f\n",
      hands, static_cast<double>(hand_rolls) / static_cast<double>(hands), mean[0].value(),
      text_of(mean[0].num).c_str(), text_of(mean[0].den).c_str(),
      std::sqrt(variance / static_cast<double>(hands)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto number = [&](std::size_t i) { return std::atol(args[i].c_str()); };
  if (args.size() == 5 && args[0] == "throws")
    return throws(args[1], args[2], static_cast<int>(number(3)), static_cast<int>(number(4)));
  if (args.size() == 5 && args[0] == "crowd")
    return crowd(args[1], args[2], static_cast<int>(number(3)), static_cast<int>(number(4)));
  if (args.size() == 4 && args[0] == "fixture") return fixture(args[1], number(2), args[3]);
  if (args.size() == 4 && args[0] == "screen") return screen(args[1], args[2], static_cast<int>(number(3)));
  if (args.size() == 2 && args[0] == "sealed") return sealed(number(1));
  std::fprintf(stderr,
               "usage: dicey_history_probe throws DOOR HOME THROWS ROUNDS\n"
               "       dicey_history_probe crowd DOOR HOME NODES THROWS\n"
               "       dicey_history_probe fixture DB THROWS CALLER\n"
               "       dicey_history_probe screen DOOR HOME SHOWS\n"
               "       dicey_history_probe sealed THROWS\n");
  return 2;
}

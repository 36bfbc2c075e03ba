// The sysop's console on ncursesw, the one file that includes curses.h (its macros,
// clear, erase, move, refresh, would rewrite ordinary member calls elsewhere). The model
// is drawn at the top left; a smaller terminal shows what fits. Only changed cells are
// handed to curses, and nothing at all when the model has not changed.
#include "platform/console/curses_console.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>
#include <utility>

#include <curses.h>
#include <term.h>

#include "platform/console/curses_keys.h"
#include "platform/os/failure.h"
#include "platform/text/cp437.h"

namespace platform {
namespace {

// A signal handler gets no context, so whether there is a curses session to end must be
// known process-wide. Curses itself holds the terminal process-wide, and only one
// console exists at a time, so this one flag is all the global state there is.
std::atomic<bool> curses_active{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr std::array<int, 5> fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// endwin is not async-signal-safe, but the process is dying: a terminal left in raw mode
// without echo is the worse outcome for the sysop. SA_RESETHAND has put the default action
// back, so the re-raised signal ends the process once this returns.
void restore_terminal_on_fatal_signal(int sig) {
  if (curses_active.exchange(false)) endwin();
  raise(sig);
}

// PC colour 0-7 (black, blue, green, cyan, red, magenta, brown, light grey) to curses.
constexpr std::array<short, 8> curses_colour_of_pc = {
    COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN, COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

// The PC's scan codes for the keys that came as NUL and a second byte.
struct ScanCode {
  int key;
  int scan;
};
constexpr ScanCode scan_codes[] = {
    {KEY_F(11), 133},
    {KEY_F(12), 134},
    {KEY_UP, 72},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_DOWN, 80},
    {KEY_HOME, 71},
    {KEY_END, 79},
    {KEY_PPAGE, 73},
    {KEY_NPAGE, 81},
    {KEY_IC, 82},
    {KEY_DC, 83},
    {KEY_BTAB, 15},
    // The keypad's own codes, where a terminal tells them apart; B2 is its centre.
    {KEY_A1, 71},
    {KEY_A3, 73},
    {KEY_B2, 76},
    {KEY_C1, 79},
    {KEY_C3, 81},
};

// With keypad mode on, the numeric keypad sends ESC O and a letter. The descriptions of
// tmux and screen do not list these, so the keys would arrive as Esc, "O" and a letter
// typed into the answer; xterm's names some with codes of its own that no door key has.
// Those become the keys' characters; the ones a description calls Home, End and so on
// stay what it says.
void bind_application_keypad() {
  constexpr std::pair<char, int> keys[] = {
      {'M', KEY_ENTER},
      {'p', keypad_key_base + '0'},
      {'q', keypad_key_base + '1'},
      {'r', keypad_key_base + '2'},
      {'s', keypad_key_base + '3'},
      {'t', keypad_key_base + '4'},
      {'u', keypad_key_base + '5'},
      {'v', keypad_key_base + '6'},
      {'w', keypad_key_base + '7'},
      {'x', keypad_key_base + '8'},
      {'y', keypad_key_base + '9'},
      {'n', keypad_key_base + '.'},
      {'l', keypad_key_base + ','},
      {'k', keypad_key_base + '+'},
      {'m', keypad_key_base + '-'},
      {'j', keypad_key_base + '*'},
      {'o', keypad_key_base + '/'},
      {'X', keypad_key_base + '='},
  };
  for (const auto& [final, code] : keys) {
    const std::string sequence = std::string("\x1bO") + final;
    const int bound = key_defined(sequence.c_str());
    if (bound == 0 || bound > KEY_MAX) define_key(sequence.c_str(), code);
  }
}

// Terminals that take xterm's title sequence though their descriptions do not say so.
bool takes_xterm_title(const char* term) {
  if (term == nullptr) return false;
  const std::string_view name(term);
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt"}) {
    if (name.substr(0, family.size()) == family) return true;
  }
  return false;
}

// A terminfo string capability, or nullptr where the terminal has none.
const char* capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

}  // namespace

std::string door_key_for_curses(int code, bool is_key_code) {
  if (is_key_code) {
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended_key(static_cast<char>(59 + code - KEY_F(1)));
    if (code == KEY_ENTER) return "\r";
    if (code == KEY_BACKSPACE) return "\b";
    if (code > keypad_key_base && code < keypad_key_base + 128) {
      return std::string(1, static_cast<char>(code - keypad_key_base));
    }
    for (const ScanCode& k : scan_codes) {
      if (k.key == code) return extended_key(static_cast<char>(k.scan));
    }
    return {};
  }
  if (code < 0) return {};
  switch (code) {
    case '\n':
    case '\r':
      return "\r";
    case 127:
    case 8:
      return "\b";
    case 0:
      return extended_key(3);  // Ctrl-@ came from the PC's keyboard as NUL and 3
    default:
      break;
  }
  if (code < 128) return std::string(1, static_cast<char>(code));
  // The glyphs of bytes 01-1F are pictures, not control codes: typing a heart is no Ctrl-C.
  const int byte = unicode_to_cp437(static_cast<char32_t>(code));
  if (byte < 128) return {};
  return std::string(1, static_cast<char>(byte));
}

struct CursesConsole::State {
  SCREEN* terminal = nullptr;
  std::array<struct sigaction, fatal_signals.size()> saved_actions{};

  enum class Palette { none, eight, sixteen } palette = Palette::none;
  // Colour pairs are made as combinations first appear: an eight-colour terminal offers
  // only 63 besides pair 0, whose colours are the terminal's own defaults.
  std::array<std::array<short, 16>, 16> pair_of{};
  int next_pair = 1;
  int pair_limit = 0;

  // Glyphs the locale cannot show in one column (a non-UTF-8 locale) are drawn as '?'.
  std::array<wchar_t, 256> glyph{};

  // What the terminal shows now, so that only changed cells are drawn.
  std::array<std::array<Cell, ScreenModel::cols>, ScreenModel::rows> shown{};
  bool redraw_all = true;
  std::uint64_t shown_generation = 0;
  std::uint64_t shown_bells = 0;
  int shown_cursor_row = 0;
  int shown_cursor_col = 0;

  std::string title;
  std::size_t head_size = 0;  // the part of the title that stays whole on the row
  bool title_changed = false;
  // How the title went into the terminal's own title, so it can be put back.
  enum class WindowTitle { untouched, status_line, xterm } window_title = WindowTitle::untouched;

  short pair_for(short fg, short bg);
  void draw_cell(int row, int col, Cell cell);
  void draw_title_row(int row, int width);
  void set_window_title();
  void restore_window_title();
};

short CursesConsole::State::pair_for(short fg, short bg) {
  short& pair = pair_of[fg][bg];
  if (pair == 0 && next_pair < pair_limit) {
    init_pair(static_cast<short>(next_pair), fg, bg);
    pair = static_cast<short>(next_pair++);
  }
  return pair;
}

void CursesConsole::State::draw_cell(int row, int col, Cell cell) {
  const int fg = cell.attr & 0x0F;
  const int bg = cell.attr >> 4;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  switch (palette) {
    case Palette::sixteen:
      pair = pair_for(static_cast<short>(curses_colour_of_pc[fg & 7] + (fg & 8)),
                      static_cast<short>(curses_colour_of_pc[bg & 7] + (bg & 8)));
      break;
    case Palette::eight:
      // Without colours 8-15 a bright foreground is the bold one, and a bright background
      // (the status rows' bright white) falls back to its dark half.
      if (fg & 8) attrs |= A_BOLD;
      pair = pair_for(curses_colour_of_pc[fg & 7], curses_colour_of_pc[bg & 7]);
      break;
    case Palette::none:
      if (fg & 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
  const wchar_t text[2] = {glyph[cell.ch], L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  // At the bottom right corner curses reports that the cursor cannot advance; the cell
  // is written all the same.
  (void)mvadd_wch(row, col, &cc);
}

void CursesConsole::State::draw_title_row(int row, int width) {
  attrset(A_BOLD);
  std::string line = title;
  const auto room = static_cast<std::size_t>(std::max(width, 0));
  if (line.size() > room && head_size + 3 < room) {
    // The tail's end, from the start of a character.
    std::size_t from = title.size() - (room - head_size - 3);
    while (from < title.size() && (static_cast<unsigned char>(title[from]) & 0xc0) == 0x80) ++from;
    line = title.substr(0, head_size) + "..." + title.substr(from);
  }
  mvaddnstr(row, 0, line.c_str(), width);
  clrtoeol();
  attrset(A_NORMAL);
}

// Written after a refresh, when curses has sent all it had.
void CursesConsole::State::set_window_title() {
  const char* to_status = capability("tsl");
  const char* from_status = capability("fsl");
  if (tigetflag("hs") > 0 && to_status != nullptr && from_status != nullptr) {
    putp(tiparm(to_status, 0));
    putp(title.c_str());
    putp(from_status);
    window_title = WindowTitle::status_line;
  } else if (takes_xterm_title(std::getenv("TERM"))) {
    // The terminal keeps the sysop's own title on its stack until we leave.
    if (window_title == WindowTitle::untouched) std::fputs("\x1b[22;2t", stdout);
    std::fputs(("\x1b]2;" + title + "\x07").c_str(), stdout);
    window_title = WindowTitle::xterm;
  }
  std::fflush(stdout);
}

void CursesConsole::State::restore_window_title() {
  if (window_title == WindowTitle::status_line) {
    if (const char* disable = capability("dsl")) putp(disable);
  } else if (window_title == WindowTitle::xterm) {
    std::fputs("\x1b]2;\x07\x1b[23;2t", stdout);
  }
  std::fflush(stdout);
}

CursesConsole::CursesConsole() : state_(std::make_unique<State>()) {
  assert(!curses_active.load());
  std::setlocale(LC_ALL, "");
  // Numbers are shown and read with a decimal point whatever the sysop's locale says.
  std::setlocale(LC_NUMERIC, "C");

  // newterm, unlike initscr, returns to us when the terminal is unknown.
  state_->terminal = newterm(nullptr, stdout, stdin);
  if (state_->terminal == nullptr) {
    const char* term = std::getenv("TERM");
    throw RuntimeFailure(failure_device_unavailable,
                         std::string("cannot start the local console on TERM=") + (term ? term : ""));
  }
  set_term(state_->terminal);
  // A terminal that cannot move its cursor (TERM=dumb, a printing terminal) would show
  // nothing of the game but scrolled fragments of the status rows.
  if (capability("cup") == nullptr) {
    endwin();
    delscreen(state_->terminal);
    const char* term = std::getenv("TERM");
    throw RuntimeFailure(failure_device_unavailable, std::string("cannot start the local console on TERM=") +
                                                         (term ? term : "") + ": it cannot move the cursor");
  }
  // Raw, not cbreak: Ctrl-C, Ctrl-\ and Ctrl-Z at the console are keys, not signals that
  // would kill or stop the door with a caller on the line and files half written, and
  // Ctrl-S cannot freeze the sysop's screen. The door ends itself on SIGTERM or a hang-up.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  bind_application_keypad();
  nodelay(stdscr, TRUE);
  // Long enough for the rest of a function key's sequence to follow its ESC, short
  // enough that Esc alone (which closes a chat) answers at once.
  set_escdelay(25);
  curs_set(1);

  if (has_colors()) {
    start_color();
    state_->palette = COLORS >= 16 ? State::Palette::sixteen : State::Palette::eight;
    state_->pair_limit = COLOR_PAIRS < 32767 ? COLOR_PAIRS : 32767;
  }
  for (int b = 0; b < 256; ++b) {
    const auto g = static_cast<wchar_t>(cp437_to_unicode(static_cast<unsigned char>(b)));
    state_->glyph[b] = wcwidth(g) == 1 ? g : L'?';
  }

  curses_active = true;
  struct sigaction action {};
  action.sa_handler = restore_terminal_on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    sigaction(fatal_signals[i], &action, &state_->saved_actions[i]);
  }
}

CursesConsole::~CursesConsole() {
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    sigaction(fatal_signals[i], &state_->saved_actions[i], nullptr);
  }
  if (curses_active.exchange(false)) endwin();
  state_->restore_window_title();
  delscreen(state_->terminal);
}

void CursesConsole::set_title(std::string title, std::string tail) {
  state_->head_size = title.size();
  state_->title = std::move(title) + tail;
  state_->title_changed = true;
}

bool CursesConsole::usable() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

void CursesConsole::present(ScreenModel& screen) {
  State& s = *state_;
  const bool bells = screen.bells() != s.shown_bells;
  const bool cursor_moved =
      screen.cursor_row() != s.shown_cursor_row || screen.cursor_col() != s.shown_cursor_col;
  if (!s.redraw_all && !s.title_changed && !cursor_moved && !bells &&
      screen.generation() == s.shown_generation) {
    return;
  }

  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  const int rows = std::min(height, ScreenModel::rows);
  const int cols = std::min(width, ScreenModel::cols);
  if (s.redraw_all) {
    erase();
    clearok(curscr, TRUE);
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = screen.cell(r + 1, c + 1);
      if (!s.redraw_all && cell == s.shown[r][c]) continue;
      s.draw_cell(r, c, cell);
      s.shown[r][c] = cell;
    }
  }
  const bool title_row = height > ScreenModel::rows;
  const bool title_due = s.redraw_all || s.title_changed;
  if (title_due && title_row && !s.title.empty()) s.draw_title_row(ScreenModel::rows, width);
  if (height < ScreenModel::rows || width < ScreenModel::cols) {
    const std::string notice = "This terminal is " + std::to_string(width) + "x" + std::to_string(height) +
                               "; the console needs 80x25.";
    attrset(A_REVERSE);
    mvaddnstr(height - 1, 0, notice.c_str(), width);
    attrset(A_NORMAL);
  }
  s.redraw_all = false;
  s.title_changed = false;
  s.shown_generation = screen.generation();
  s.shown_bells = screen.bells();
  s.shown_cursor_row = screen.cursor_row();
  s.shown_cursor_col = screen.cursor_col();

  if (rows > 0 && cols > 0) {
    move(std::min(screen.cursor_row(), rows) - 1, std::min(screen.cursor_col(), cols) - 1);
  }
  // Bells in one burst would sound as one anyway.
  if (bells) beep();
  refresh();
  if (title_due && !title_row && !s.title.empty()) s.set_window_title();
}

std::string CursesConsole::poll_key() {
  // Keys the door has no use for are passed over here rather than returned as "", which
  // would end the caller's loop with keys still buffered inside curses, where poll()
  // on the descriptor no longer sees them.
  for (;;) {
    wint_t ch = 0;
    const int got = get_wch(&ch);
    if (got == ERR) return {};
    if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
      state_->redraw_all = true;
      continue;
    }
    std::string key = door_key_for_curses(static_cast<int>(ch), got == KEY_CODE_YES);
    if (!key.empty()) return key;
  }
}

int CursesConsole::poll_fd() const {
  return STDIN_FILENO;
}

}  // namespace platform

// The terminal console: opening and checking the terminal, painting, and restoring it.
#include "platform/terminal_backend.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/terminfo.h"

namespace ravek {
namespace {

// What a signal handler needs to give the terminal back. A handler can reach nothing but
// static data, so this one record is static; it is filled before the handlers are
// installed and holds only fixed-size copies. There is one terminal per process.
struct EmergencyRestore {
  // Stays 0 until InstallSignalHandlers has filled the whole record. While it is 0 the restore
  // path does nothing, so a handler or exit hook that runs late writes no second restore.
  volatile sig_atomic_t armed = 0;
  // Chooses the prepared strings: index 1 also deals with the alternate screen, index 0 does not.
  volatile sig_atomic_t on_alternate = 0;
  volatile sig_atomic_t repaint = 0;  // after a stop or a resize: paint everything again
  termios saved{};
  termios raw{};
  char restore[2][256] = {};  // [on_alternate]
  size_t restore_length[2] = {};
  char resume[2][128] = {};
  size_t resume_length[2] = {};
  bool at_exit_registered = false;
};
EmergencyRestore g_restore;

// Goes on after a short write until every byte is out. An interrupted write is retried at once, a
// full non-blocking descriptor after a millisecond; on other errors the rest is dropped, since
// nobody here could report it.
void WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        usleep(1000);
        continue;
      }
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// The copy has no terminating zero, so the length must travel with it. A string longer than the
// array is cut: 300 bytes into a 256-byte array keep the first 256.
void CopyInto(char* dest, size_t capacity, size_t* length, const std::string& s) {
  *length = std::min(s.size(), capacity);
  std::memcpy(dest, s.data(), *length);
}

// Async-signal-safe: write() and tcsetattr() only.
void RestoreTerminalNow() {
  if (!g_restore.armed) return;
  int alt = g_restore.on_alternate ? 1 : 0;
  WriteAll(STDOUT_FILENO, g_restore.restore[alt], g_restore.restore_length[alt]);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_restore.saved);
}

void OnFatalSignal(int sig) {
  int saved_errno = errno;
  RestoreTerminalNow();
  g_restore.armed = 0;
  errno = saved_errno;
  // The handler was reset to the default: the signal ends the program when we return.
  ::raise(sig);
}

// Restores the terminal, stops the process under the default action, and takes the terminal back
// once continued. The handler has to be installed again afterwards, or the next Ctrl-Z would stop
// the program with the terminal still in raw mode.
void OnStopSignal(int sig) {
  int saved_errno = errno;
  RestoreTerminalNow();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // The signal is blocked while its own handler runs. Without unblocking it, raise() would only
  // leave it pending and the code below would run before the stop.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);  // stops here until continued
  struct sigaction again {};
  again.sa_handler = OnStopSignal;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  ::sigaction(sig, &again, nullptr);
  if (g_restore.armed) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_restore.raw);
    int alt = g_restore.on_alternate ? 1 : 0;
    WriteAll(STDOUT_FILENO, g_restore.resume[alt], g_restore.resume_length[alt]);
    // Only a flag is set, because painting is not possible inside a handler. The signal also
    // interrupts the keyboard's poll(), whose before-blocking hook calls Flush, and that reads the
    // flag.
    g_restore.repaint = 1;
  }
  errno = saved_errno;
}

// A new window size: everything is painted again at the next flush.
void OnResize(int) {
  g_restore.repaint = 1;
}

void RestoreAtExit() {
  RestoreTerminalNow();
  g_restore.armed = 0;
}

constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE, SIGILL};

// False leaves both outputs untouched. A size of zero counts as unknown, so Open falls back to
// terminfo and Flush keeps the size it had.
bool TerminalSize(int* lines, int* columns) {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    *lines = ws.ws_row;
    *columns = ws.ws_col;
    return true;
  }
  return false;
}

// A missing capability becomes an empty string, which can be appended to the output without
// effect.
std::string Cap(const char* name) {
  return TerminfoString(name).value_or("");
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Open(std::string* error) {
  if (!LoadTerminfo(STDOUT_FILENO, error)) return nullptr;
  int lines = 0, columns = 0;
  if (!TerminalSize(&lines, &columns)) {
    lines = TerminfoNumber("lines");
    columns = TerminfoNumber("cols");
  }
  if (lines < kScreenRows || columns < kScreenColumns) {
    *error = "the terminal must have at least 80 columns and 25 rows (this one has " +
             std::to_string(std::max(columns, 0)) + " columns and " +
             std::to_string(std::max(lines, 0)) + " rows)";
    return nullptr;
  }
  std::optional<std::string> cup = TerminfoString("cup");
  if (!cup || cup->empty()) {
    *error = "the terminal cannot place the cursor (its terminfo entry has no cup)";
    return nullptr;
  }

  TerminalCaps caps;
  caps.cursor_address = [cup = *cup](int row, int column) {
    return TerminfoParameters(cup, row, column);
  };
  caps.clear_screen = Cap("clear");
  caps.clear_to_end_of_line = Cap("el");
  // Assigned only when present, so that the defaults in TerminalCaps, a plain line feed and BEL,
  // survive a terminfo entry without them.
  if (auto ind = TerminfoString("ind")) caps.scroll_forward = *ind;
  if (auto bel = TerminfoString("bel")) caps.bell = *bel;
  caps.cursor_invisible = Cap("civis");
  caps.cursor_visible = Cap("cnorm");
  caps.enter_alternate = Cap("smcup");
  caps.exit_alternate = Cap("rmcup");
  // Bracketed paste (private mode 2004) is switched with the keypad: pasted text then comes
  // between two markers, so that it can be inserted as it is.
  caps.keypad_on = Cap("smkx") + "\x1b[?2004h";
  caps.keypad_off = Cap("rmkx") + "\x1b[?2004l";
  caps.margins_off = Cap("rmam");
  caps.margins_on = Cap("smam");
  caps.reset_attributes = Cap("sgr0");
  // Needs margins_off to be set already. A terminal with am, without xenl but with rmam gives
  // false: Start turns the margins off, so the corner cell can be painted.
  caps.avoid_bottom_right = TerminfoFlag("am") && !TerminfoFlag("xenl") && caps.margins_off.empty();
  // One without the other is useless: the view could be entered but not left. With both empty,
  // EnterFullScreen stays on the main screen.
  if (caps.enter_alternate.empty() || caps.exit_alternate.empty())
    caps.enter_alternate.clear(), caps.exit_alternate.clear();

  AttributeParts parts;
  parts.reset = caps.reset_attributes;
  parts.bold = Cap("bold");
  parts.blink = Cap("blink");
  parts.reverse = Cap("rev");
  parts.underline = Cap("smul");
  parts.colours = TerminfoNumber("colors");
  std::string setaf = Cap("setaf"), setab = Cap("setab");
  parts.foreground = [setaf](int n) { return TerminfoParameters(setaf, n); };
  parts.background = [setab](int n) { return TerminfoParameters(setab, n); };
  // An empty NO_COLOR counts as not set. Colour also needs at least 8 colours and both setaf and
  // setab.
  const char* no_color = std::getenv("NO_COLOR");
  bool monochrome = (no_color != nullptr && *no_color != '\0') || parts.colours < 8 ||
                    setaf.empty() || setab.empty();
  caps.attribute = MakeAttributeStrings(parts, monochrome);

  std::vector<KeySequence> keys = TerminfoKeySequences(
      [](const char* name) -> std::optional<std::string> { return TerminfoString(name); });
  std::vector<KeySequence> common = CommonKeySequences();
  keys.insert(keys.end(), common.begin(), common.end());

  std::unique_ptr<TerminalBackend> backend(new TerminalBackend(
      TerminalRenderer(std::move(caps), lines, columns), KeyDecoder(keys), monochrome));
  // The order matters from here: raw mode first, because the handlers copy both the saved and the
  // raw mode; then the handlers, so that a signal during the first output already finds a way to
  // restore.
  if (!backend->keyboard_.EnterRawMode()) {
    *error = "the terminal's mode cannot be set";
    return nullptr;
  }
  backend->InstallSignalHandlers();
  backend->renderer_.Start();
  backend->Write();
  return backend;
}

TerminalBackend::TerminalBackend(TerminalRenderer renderer, const KeyDecoder& decoder,
                                 bool monochrome)
    : renderer_(std::move(renderer)), keyboard_(STDIN_FILENO, decoder), monochrome_(monochrome) {
  // The hook keeps this pointer, so the object must not move; copying is deleted and Open creates
  // it on the heap.
  keyboard_.SetBeforeBlocking([this] { Flush(); });
}

TerminalBackend::~TerminalBackend() {
  if (!finished_) {
    // The screen may be gone already: give the terminal back without a last paint.
    finished_ = true;
    std::string s = renderer_.EmergencyRestore(renderer_.OnAlternateScreen());
    WriteAll(STDOUT_FILENO, s.data(), s.size());
    keyboard_.RestoreMode();
    g_restore.armed = 0;
    RemoveSignalHandlers();
  }
}

void TerminalBackend::InstallSignalHandlers() {
  // Both variants of each string are built now, since a handler cannot safely allocate memory or
  // call the renderer.
  g_restore.saved = keyboard_.SavedMode();
  g_restore.raw = keyboard_.RawMode();
  for (int alt = 0; alt < 2; ++alt) {
    CopyInto(g_restore.restore[alt], sizeof g_restore.restore[alt], &g_restore.restore_length[alt],
             renderer_.EmergencyRestore(alt != 0));
    CopyInto(g_restore.resume[alt], sizeof g_restore.resume[alt], &g_restore.resume_length[alt],
             renderer_.Resume(alt != 0));
  }
  g_restore.on_alternate = 0;
  g_restore.repaint = 0;
  g_restore.armed = 1;
  // An atexit registration cannot be undone, so the flag keeps a later backend in the same process
  // from adding another.
  if (!g_restore.at_exit_registered) {
    g_restore.at_exit_registered = true;
    std::atexit(RestoreAtExit);  // exit() from anywhere, e.g. after a fatal error report
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    // A signal that was ignored at the start stays ignored, for example SIGHUP under nohup.
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND;
    if (::sigaction(sig, &sa, &old) == 0) old_actions_.emplace_back(sig, old);
  }
  struct sigaction old {};
  if (::sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
    sa.sa_handler = OnStopSignal;
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGTSTP, &sa, &old) == 0) old_actions_.emplace_back(SIGTSTP, old);
  }
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  if (::sigaction(SIGWINCH, &sa, &old) == 0) old_actions_.emplace_back(SIGWINCH, old);
}

void TerminalBackend::RemoveSignalHandlers() {
  // Puts back the actions recorded at installation; signals that were skipped there are not in the
  // list.
  for (auto& [sig, old] : old_actions_) ::sigaction(sig, &old, nullptr);
  old_actions_.clear();
}

void TerminalBackend::Attach(TextScreen& screen) {
  screen_ = &screen;
  screen.SetObserver(this);
}

void TerminalBackend::Write() {
  std::string& out = renderer_.Output();
  WriteAll(STDOUT_FILENO, out.data(), out.size());
  out.clear();
}

void TerminalBackend::Flush() {
  if (screen_ == nullptr || finished_) return;
  // The flag is cleared before painting, so a resize that arrives meanwhile sets it again for the
  // next flush.
  if (g_restore.repaint) {
    g_restore.repaint = 0;
    renderer_.Invalidate();
  }
  int lines = 0, columns = 0;
  if (TerminalSize(&lines, &columns)) renderer_.SetSize(lines, columns);
  renderer_.Paint(*screen_);
  Write();
}

void TerminalBackend::Finish() {
  if (finished_) return;
  if (screen_ != nullptr) {
    // Must come before finished_ is set, because Flush returns at once afterwards.
    Flush();
    renderer_.Finish(*screen_);
    screen_->SetObserver(nullptr);
  } else {
    renderer_.Output() += renderer_.EmergencyRestore(renderer_.OnAlternateScreen());
  }
  finished_ = true;
  Write();
  g_restore.armed = 0;
  keyboard_.RestoreMode();
  RemoveSignalHandlers();
}

void TerminalBackend::RowFinished(const Cell*) {
  if (!renderer_.InFullScreen()) Flush();
}

void TerminalBackend::Scrolled() {
  // Taking the count here keeps Paint from scrolling the same rows twice. The bytes are only
  // queued until the next Write.
  if (screen_ != nullptr) renderer_.Scroll(screen_->TakePendingScrolls());
}

void TerminalBackend::Cleared() {
  renderer_.Cleared();
}

void TerminalBackend::FullScreenEntered() {
  // The main screen has to be current first: EnterFullScreen keeps a copy of what it shows, which
  // LeaveFullScreen later relies on.
  Flush();
  renderer_.EnterFullScreen();
  Write();
  // Asks the renderer instead of assuming 1, since a terminal without an alternate screen stays on
  // the main one.
  g_restore.on_alternate = renderer_.OnAlternateScreen() ? 1 : 0;
}

void TerminalBackend::FullScreenLeft() {
  if (screen_ != nullptr) screen_->TakePendingScrolls();  // scrolls of the view are painted over
  renderer_.LeaveFullScreen();
  Write();
  // Leaving a nested view keeps the alternate screen, so this can still be 1.
  g_restore.on_alternate = renderer_.OnAlternateScreen() ? 1 : 0;
}

}  // namespace ravek

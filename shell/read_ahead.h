// Reading a residue check's pairs ahead of the line being worked on: the lines are read and
// their base forms handed to the residue workers, on a thread of its own while the lines
// read before are used up, so that the thread that works the lines only takes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/residue.h"
#include "engine/text.h"

namespace ravek {

class TextReader;
struct Interpreter;

// The next line of a batch file as the interpreter takes it, cut to the input line's
// length, into line's storage; false at the end.
bool ReadBatchFileLine(TextReader& reader, Text& line);

// Lines read ahead of the one being worked on (a residue check's run of "<<" and "=?"
// pairs, and the line that ended it), each "<<" line with its derivation done ahead. The
// lines of pairs lie in their window, which stands here for all of them (so that the thread
// that reads them and the one that takes them do not hand text buffers to each other, and
// a pair costs no entry of its own); the others lie here, one by one.
struct LineAhead {
  Text text;                                 // a line of its own
  std::shared_ptr<DerivationsAhead> window;  // or the lines of the window's pairs, in order
};

// Lines read ahead and not yet taken, in order: a vector used from the front, its room
// kept from one reading to the next.
class LinesAhead {
 public:
  // The vector is cleared as soon as its last entry is taken.
  bool Empty() const { return lines_.empty(); }
  // The front entry, and for a window the front line's place in it: its pair, and whether
  // it is the pair's "=?" line.
  LineAhead& Front() { return lines_[next_]; }
  size_t FrontPair() const { return in_window_ / 2; }
  bool FrontExpected() const { return in_window_ % 2 != 0; }
  void PopFront() {
    LineAhead& front = lines_[next_];
    if (front.window && ++in_window_ < 2 * front.window->Size()) return;
    front.window.reset();
    in_window_ = 0;
    if (++next_ == lines_.size()) Clear();
  }
  void Clear() {
    lines_.clear();
    next_ = in_window_ = 0;
  }
  // The lines of a reading go after these; `more` is left empty, with room.
  void Append(std::vector<LineAhead>& more);

 private:
  std::vector<LineAhead> lines_;
  size_t next_ = 0;       // the front
  size_t in_window_ = 0;  // the lines of the front window taken
};

// What one reading ahead found.
struct PairsRead {
  std::vector<LineAhead> lines;
  // The window the whole pairs read go into, not yet started (made at its first pair).
  std::shared_ptr<DerivationsAhead> window;
  size_t pairs = 0;    // whole pairs read
  size_t started = 0;  // of them in windows started
  bool open = false;   // stopped at the most pairs asked for, after a whole pair
  // A line read that is not a pair's, its room used again.
  Text other_line;
};

// One thread that does the task handed to it while the caller goes on. The caller waits for
// the task before it touches what the task works on; an exception the task threw is thrown
// again by Wait.
class BackgroundTask {
 public:
  BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  ~BackgroundTask();

  // The task before must have been waited for.
  void Run(std::function<void()> task);
  void Wait();
  // A task was handed over and not waited for yet.
  bool Pending() const { return pending_; }

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::function<void()> task_;
  bool has_task_ = false;
  bool done_ = false;
  bool stop_ = false;
  bool pending_ = false;  // the caller's own view
  std::exception_ptr failure_;
  std::thread thread_;
};

// The number of residue workers: --jobs, or one per core. The cores are counted once, not
// for every line (counting them reads files of the system).
int ResidueWorkerCount(Interpreter& in);

// Reads at most `window` more pairs ahead (and the line that ends the run) and starts
// deriving their base forms. With workers that stand for the workbench as it is, the
// reading goes on on a thread of its own (see FinishReadAhead); otherwise it is done here
// and the workers are made first.
void ReadAhead(Interpreter& in, size_t window);
// Waits for a reading ahead still going on and takes its lines over into the lines ahead.
void FinishReadAhead(Interpreter& in);

}  // namespace ravek

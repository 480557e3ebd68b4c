// Reading a residue check's pairs ahead of the line being worked on: the lines are read and
// their base forms handed to the residue workers, on a thread of its own while the lines
// read before are used up, so that the thread that works the lines only takes them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
// lines of a pair lie in the window (so that the thread that reads them and the one that
// takes them do not hand text buffers to each other), the others here.
struct LineAhead {
  std::optional<Text> text;
  std::shared_ptr<DerivationsAhead> window;  // of a pair's line derived ahead
  size_t index = 0;                          // of its form in the window
  bool expected = false;                     // the pair's "=?" line, else its "<<" line
};

// What one reading ahead found.
struct PairsRead {
  std::vector<LineAhead> lines;
  std::vector<size_t> slots;  // the "<<" lines of whole pairs not yet in a window
  size_t pairs = 0;           // whole pairs read
  size_t started = 0;         // of them put into windows
  bool open = false;          // stopped at the most pairs asked for, after a whole pair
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

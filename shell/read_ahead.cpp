// Reading residue pairs ahead, in windows of base forms started as soon as they are read.
#include "shell/read_ahead.h"

#include <algorithm>

#include "platform/dos_files.h"
#include "platform/memory.h"
#include "shell/interpreter.h"

namespace ravek {

bool ReadBatchFileLine(TextReader& reader, Text& line) {
  return reader.ReadLine(line, kInputLineCapacity);
}

BackgroundTask::BackgroundTask() : thread_([this] { Loop(); }) {}

BackgroundTask::~BackgroundTask() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void BackgroundTask::Run(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = std::move(task);
    has_task_ = true;
    done_ = false;
  }
  pending_ = true;
  wake_.notify_all();
}

void BackgroundTask::Wait() {
  if (!pending_) return;
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return done_; });
    failure = std::exchange(failure_, nullptr);
  }
  pending_ = false;
  if (failure) std::rethrow_exception(failure);
}

void BackgroundTask::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || has_task_; });
    if (!has_task_) return;
    std::function<void()> task = std::move(task_);
    has_task_ = false;
    lock.unlock();
    std::exception_ptr failure;
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    done_ = true;
    wake_.notify_all();
  }
}

void LinesAhead::Append(std::vector<LineAhead>& more) {
  if (Empty()) {
    // The usual case: the lines before are used up, and the two vectors trade their room.
    Clear();
    lines_.swap(more);
    return;
  }
  for (LineAhead& line : more) lines_.push_back(std::move(line));
  more.clear();
}

namespace {

// Pairs in one window at most when the reading goes on while the windows are derived: the
// workers start on the first while the later ones are still being read.
constexpr size_t kPairsPerStartedWindow = 256;

bool Starts(TextView line, Char a, Char b) {
  return line.size() >= 2 && line[0] == a && line[1] == b;
}

// What the windows of one reading are started with: the events recorded, and how many of
// the forms to come get rule detail.
struct WindowKind {
  bool events = false;
  size_t detailed = 0;
};

// The window the next whole pair goes into: the one being filled, or a new one (from the
// workers, when there are any, so that its room is used again). It is made before its first
// pair is read, so that the pair is read straight into its room; it joins the lines read
// with its first pair.
DerivationsAhead& WindowForPair(ResidueWorkers* workers, PairsRead& read, const WindowKind& kind) {
  if (!read.window) {
    const size_t detailed = kind.detailed > read.started ? kind.detailed - read.started : 0;
    read.window = workers ? workers->NewWindow(kind.events, detailed)
                          : std::make_shared<DerivationsAhead>(kind.events, detailed);
  }
  return *read.window;
}

// One more whole pair in the window being filled.
void AddPair(PairsRead& read) {
  DerivationsAhead& window = *read.window;
  window.Add();
  // One entry stands for the lines of all its pairs.
  if (window.Size() == 1) read.lines.push_back({Text(), read.window});
  ++read.pairs;
}

// The window being filled, started; one that no pair came for is let go.
void StartWindow(ResidueWorkers& workers, PairsRead& read) {
  if (!read.window) return;
  read.started += read.window->Size();
  if (read.window->Size() > 0) workers.Start(std::move(read.window));
  read.window.reset();
}

// A line that is not part of a whole pair, as it was read.
void AddLine(PairsRead& read, TextView line) {
  read.lines.emplace_back().text.assign(line);
}

// The base line of a pair cut to the input line's length, as it was read: "<<" and the
// base form.
Text BaseLine(TextView base) {
  Text line(U"<<");
  line.append(base);
  return line;
}

// Reads up to `window` pairs and the line that ends them. The lines of whole pairs go into
// windows, read straight into their room; with workers, each `per_window` pairs read are
// started at once.
void ReadPairs(TextReader& reader, PairsRead& read, size_t window, ResidueWorkers* workers,
               size_t per_window, const WindowKind& kind) {
  read.open = false;
  for (;;) {
    if (read.pairs == window) {
      read.open = !reader.AtEnd();
      break;
    }
    DerivationsAhead& into = WindowForPair(workers, read, kind);
    const DerivationsAhead::Room room = into.NextRoom();
    Text& base = room.base;
    Text& expected = room.line;
    // As ReadBatchFileLine reads it, the base form straight into its room.
    const TextReader::LineStart got =
        reader.ReadLineAfter("<<", base, read.other_line, kInputLineCapacity);
    if (got == TextReader::LineStart::kEnd) break;
    if (got == TextReader::LineStart::kOther) {
      AddLine(read, read.other_line);
      break;
    }
    if (!ReadBatchFileLine(reader, expected)) {
      AddLine(read, BaseLine(base));
      break;
    }
    if (!Starts(expected, '=', '?')) {
      AddLine(read, BaseLine(base));
      AddLine(read, expected);
      break;
    }
    AddPair(read);
    if (workers && into.Size() == per_window) StartWindow(*workers, read);
  }
  if (workers) {
    StartWindow(*workers, read);
  } else if (read.window && read.window->Size() == 0) {
    read.window.reset();
  }
}

// The lines of a finished reading go after the lines ahead.
void TakeOver(BatchStream& batch) {
  PairsRead& read = batch.read;
  batch.pairs_ahead += read.pairs;
  batch.ahead_open = read.open;
  // The workers stand for the workbench while only pairs come.
  batch.workers_current = read.pairs > 0 && read.open;
  batch.ahead.Append(read.lines);
  read.pairs = read.started = 0;
}

}  // namespace

int ResidueWorkerCount(Interpreter& in) {
  if (in.jobs > 0) return in.jobs;
  if (in.batch.cores == 0)
    in.batch.cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return in.batch.cores;
}

void ReadAhead(Interpreter& in, size_t window) {
  BatchStream& batch = in.batch;
  WindowKind kind;
  kind.events = in.derive.Events != nullptr;
  kind.detailed = kind.events ? in.derive.Events->DetailedDerivations() : 0;
  batch.ahead_open = false;
  if (batch.workers && batch.workers_current) {
    // The workers' copies stand for the workbench: reading and deriving go on meanwhile.
    if (!batch.reading) batch.reading = std::make_unique<BackgroundTask>();
    const size_t per_window = std::max(kPairsPerStartedWindow, window / 8);
    ResidueWorkers* workers = batch.workers.get();
    batch.reading->Run([&batch, window, workers, per_window, kind] {
      ReadPairs(batch.reader, batch.read, window, workers, per_window, kind);
    });
    return;
  }
  // Only the first pairs are read here: the reading goes on meanwhile from the next line on.
  ReadPairs(batch.reader, batch.read, std::min(window, kPairsPerStartedWindow), nullptr, 0, kind);
  if (batch.read.pairs > 0) {
    // The threads of the workers before have ended: what they freed goes back to the system.
    batch.workers.reset();
    ReturnFreeMemory();
    batch.workers = std::make_unique<ResidueWorkers>(in, ResidueWorkerCount(in));
    StartWindow(*batch.workers, batch.read);
  }
  TakeOver(batch);
}

void FinishReadAhead(Interpreter& in) {
  BatchStream& batch = in.batch;
  if (!batch.reading || !batch.reading->Pending()) return;
  batch.reading->Wait();
  TakeOver(batch);
}

}  // namespace ravek

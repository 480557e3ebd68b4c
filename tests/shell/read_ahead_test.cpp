// The thread that reads residue pairs ahead: its task runs beside the caller, Wait returns
// once it has run, and what the task threw comes out of Wait, after which the thread takes
// tasks again.
#include "shell/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace ravek {
namespace {

TEST(BackgroundTask, RunsBesideTheCallerAndHandsOnWhatTheTaskThrew) {
  BackgroundTask task;
  EXPECT_FALSE(task.Pending());
  task.Wait();  // nothing handed over: returns at once

  // The task waits for the caller, so it cannot have run on the caller's thread.
  std::atomic<bool> go{false};
  int done = 0;
  task.Run([&] {
    while (!go.load()) std::this_thread::yield();
    done = 1;
  });
  EXPECT_TRUE(task.Pending());
  go.store(true);
  task.Wait();
  EXPECT_FALSE(task.Pending());
  EXPECT_EQ(done, 1);

  task.Run([] { throw std::runtime_error("read failed"); });
  EXPECT_THROW(task.Wait(), std::runtime_error);
  EXPECT_FALSE(task.Pending());
  task.Wait();  // thrown once only

  task.Run([&] { done = 2; });
  task.Wait();
  EXPECT_EQ(done, 2);
}

TEST(BackgroundTask, ATaskHandedOverIsDoneBeforeTheThreadEnds) {
  std::atomic<int> done{0};
  {
    BackgroundTask task;
    task.Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done.store(1);
    });
  }
  EXPECT_EQ(done.load(), 1);
}

}  // namespace
}  // namespace ravek

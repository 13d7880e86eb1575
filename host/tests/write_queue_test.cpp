#include "write_queue.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace nodeloom {
namespace {

using namespace std::chrono_literals;

// Stands in for the GTK main loop: tasks posted from workers run on the test's own thread.
class MainLoop {
 public:
  WriteQueue::Post post() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_all();
    };
  }
  // Runs posted tasks until `done` holds; fails the test after five seconds.
  void runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
        ADD_FAILURE() << "timed out waiting for answers";
        return;
      }
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// Records the thread it is destroyed on, as the page's reply would be released there.
struct ReplyStandIn {
  explicit ReplyStandIn(std::vector<std::thread::id>* list) : releasedOn(list) {}
  ReplyStandIn(const ReplyStandIn&) = delete;
  std::vector<std::thread::id>* releasedOn;
  ~ReplyStandIn() { releasedOn->push_back(std::this_thread::get_id()); }
};

class WriteQueueTest : public ::testing::Test {
 protected:
  // A write that records its name when it runs, after `gate` opens if one is given.
  WriteQueue::Work work(const std::string& name, std::shared_future<void> gate = {}) {
    return [this, name, gate]() -> std::optional<std::string> {
      {
        std::lock_guard lock(mutex);
        started.push_back(name);
      }
      startedSignal.notify_all();
      if (gate.valid()) gate.wait();
      if (name.starts_with("fail")) return "Failed to write " + name;
      return std::nullopt;
    };
  }
  WriteQueue::Done done(const std::string& name) {
    auto reply = std::make_shared<ReplyStandIn>(&releasedOn);
    return [this, name, reply](const WriteResult& result) { answers.emplace_back(name, result); };
  }
  void waitStarted(const std::string& name) {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(startedSignal.wait_for(lock, 5s, [&] { return std::find(started.begin(), started.end(), name) != started.end(); }));
  }
  WriteOutcome outcomeOf(const std::string& name) {
    for (const auto& [n, result] : answers)
      if (n == name) return result.outcome;
    ADD_FAILURE() << "no answer for " << name;
    return WriteOutcome::Failed;
  }

  MainLoop loop;
  std::mutex mutex;
  std::condition_variable startedSignal;
  std::vector<std::string> started;
  std::vector<std::pair<std::string, WriteResult>> answers;
  std::vector<std::thread::id> releasedOn;
};

TEST_F(WriteQueueTest, OneFileInOrderNewestWinsAnswersReleasedOnTheMainThread) {
  WriteQueue queue(loop.post());
  std::promise<void> open;
  const std::shared_future<void> gate = open.get_future().share();

  queue.submit("/f", work("older", gate), done("older"));
  waitStarted("older");
  queue.submit("/f", work("middle"), done("middle"));
  queue.submit("/f", work("newest"), done("newest"));
  // Another file does not wait for the first one.
  queue.submit("/g", work("other"), done("other"));
  loop.runUntil([&] { return answers.size() == 2; });  // "middle" superseded, "other" written
  EXPECT_EQ(outcomeOf("middle"), WriteOutcome::Superseded);
  EXPECT_EQ(outcomeOf("other"), WriteOutcome::Written);

  open.set_value();
  loop.runUntil([&] { return answers.size() == 4; });
  EXPECT_EQ(outcomeOf("older"), WriteOutcome::Written);
  EXPECT_EQ(outcomeOf("newest"), WriteOutcome::Written);
  std::erase(started, "other");
  EXPECT_EQ(started, (std::vector<std::string>{"older", "newest"}));  // never "newest" before "older"
  EXPECT_EQ(releasedOn, std::vector<std::thread::id>(4, std::this_thread::get_id()));
}

TEST_F(WriteQueueTest, FailuresCarryTheirTextAndWritesOutliveTheQueue) {
  std::promise<void> open;
  {
    WriteQueue queue(loop.post());
    queue.submit("/f", work("fail-f"), done("fail-f"));
    queue.submit("/g", work("slow", open.get_future().share()), done("slow"));
    EXPECT_FALSE(queue.waitUntilIdle(50ms));
    waitStarted("slow");
  }  // the window closed with a write in flight
  open.set_value();
  loop.runUntil([&] { return answers.size() == 2; });
  EXPECT_EQ(outcomeOf("slow"), WriteOutcome::Written);
  ASSERT_EQ(outcomeOf("fail-f"), WriteOutcome::Failed);
  for (const auto& [name, result] : answers)
    if (name == "fail-f") EXPECT_EQ(result.error, "Failed to write fail-f");
  EXPECT_EQ(releasedOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}

}  // namespace
}  // namespace nodeloom

// Orders the page's file writes: writes to one file are applied in the order they were asked for,
// each on a worker thread so the window stays responsive. Free of GTK.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nodeloom {

enum class WriteOutcome {
  Written,
  // A newer write of the same file was asked for before this one started; this one's text was
  // never written, and the newer write's answer says how the file ended up.
  Superseded,
  Failed,
};

struct WriteResult {
  WriteOutcome outcome;
  std::string error;  // for Failed
};

class WriteQueue {
 public:
  // Runs on a worker thread; answers an error text, or nothing on success. It must own
  // everything it uses: it may outlive the queue and the window.
  using Work = std::function<std::optional<std::string>()>;
  // Runs on the main thread, and is destroyed there too: it may hold the page's reply.
  using Done = std::function<void(const WriteResult&)>;
  // Hands a task to the main thread.
  using Post = std::function<void(std::function<void()>)>;

  explicit WriteQueue(Post post);
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Called on the main thread. Writes with the same key (the file's canonical path) run one at a
  // time in the order submitted; a write still waiting when a newer one of its key arrives is
  // superseded. Writes of different keys run side by side.
  void submit(const std::string& key, Work work, Done done);

  // Waits until no write is waiting or running, at most `limit`. True when all are finished.
  bool waitUntilIdle(std::chrono::milliseconds limit);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace nodeloom

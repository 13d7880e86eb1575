#include "write_queue.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace nodeloom {

struct Job {
  WriteQueue::Work work;
  WriteQueue::Done done;
};

struct WriteQueue::State {
  Post post;
  std::mutex mutex;
  std::condition_variable idle;
  // Writes waiting, per key; a key is present while its worker runs.
  std::map<std::string, std::deque<std::unique_ptr<Job>>> waiting;

  // The job travels to the main thread as a raw pointer and is owned again only there, so its
  // answer (the page's reply and script context) is never released on a worker thread.
  void finish(std::unique_ptr<Job> job, WriteResult result) {
    Job* raw = job.release();
    post([raw, result = std::move(result)] {
      std::unique_ptr<Job> owned(raw);
      owned->done(result);
    });
  }

  // One worker per key drains that key's writes in order, then ends.
  static void drain(std::shared_ptr<State> state, std::string key) {
    for (;;) {
      std::unique_ptr<Job> job;
      {
        std::lock_guard lock(state->mutex);
        auto& queue = state->waiting.at(key);
        if (queue.empty()) {
          state->waiting.erase(key);
          state->idle.notify_all();
          return;
        }
        job = std::move(queue.front());
        queue.pop_front();
      }
      const auto error = job->work();
      // The text may be large: it goes now, on this thread, rather than with the answer.
      job->work = nullptr;
      state->finish(std::move(job), error ? WriteResult{WriteOutcome::Failed, *error}
                                          : WriteResult{WriteOutcome::Written, {}});
    }
  }
};

WriteQueue::WriteQueue(Post post) : state_(std::make_shared<State>()) { state_->post = std::move(post); }

void WriteQueue::submit(const std::string& key, Work work, Done done) {
  auto job = std::make_unique<Job>(Job{std::move(work), std::move(done)});
  std::deque<std::unique_ptr<Job>> superseded;
  bool startWorker = false;
  {
    std::lock_guard lock(state_->mutex);
    auto [entry, fresh] = state_->waiting.try_emplace(key);
    startWorker = fresh;
    superseded.swap(entry->second);
    entry->second.push_back(std::move(job));
  }
  for (auto& old : superseded) {
    old->work = nullptr;
    state_->finish(std::move(old), {WriteOutcome::Superseded, {}});
  }
  // The worker keeps the shared state alive, so closing the window never pulls it from under
  // a write in flight.
  if (startWorker) std::thread(&State::drain, state_, key).detach();
}

bool WriteQueue::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->idle.wait_for(lock, limit, [this] { return state_->waiting.empty(); });
}

}  // namespace nodeloom

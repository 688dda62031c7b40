#pragma once
// The log's operation queue: one worker thread that runs added operations one at a time, in the
// order they were added, so the daily file has a single writer.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class ZQLogQueue {
 public:
  explicit ZQLogQueue(std::string name);
  // Runs what is still queued, then ends the worker.
  ~ZQLogQueue();
  ZQLogQueue(const ZQLogQueue&) = delete;
  ZQLogQueue& operator=(const ZQLogQueue&) = delete;

  void setName(const std::string& name);
  std::string name() const;

  // Never more than one operation runs at a time; the value is fixed.
  int maxConcurrentOperationCount() const { return 1; }

  void addOperation(std::function<void()> operation);
  // Returns once every operation added before the call has run.
  void waitUntilAllOperationsAreFinished();

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> pending_;
  bool running_ = false;
  bool stopping_ = false;
  std::string name_;
  std::thread worker_;
};

#pragma once
// The application's default notification centre: named notifications without object or user
// information, posted and delivered synchronously on the main thread.
#include <functional>
#include <string>

class ZQNotificationCenter {
 public:
  ZQNotificationCenter() = delete;

  // The block runs for every later post of the name until the token is removed.
  static int addObserver(const std::string& name, std::function<void()> block);
  static void removeObserver(int token);
  // Runs the observers of the name in the order they were added; an observer may remove itself.
  static void post(const std::string& name);
};

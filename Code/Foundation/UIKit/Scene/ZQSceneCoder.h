#pragma once
// What a scene hands to the window controller and the content view controller it builds: one
// shared identity, from a process-wide counter that never repeats, whose decimal text is the
// window id of that window's per-window bus keys.
#include <cstdint>
#include <string>

class ZQSceneCoder {
 public:
  // A coder with a fresh identity.
  ZQSceneCoder();

  std::int64_t hash() const { return hash_; }
  std::string hashText() const { return std::to_string(hash_); }

  // The next value of the process-wide counter (shared by coders and windows), never repeated.
  static std::int64_t nextIdentity();

 private:
  std::int64_t hash_;
};

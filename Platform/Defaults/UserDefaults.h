#pragma once
// The defaults store: typed values, a registered-defaults layer, the usual read conversions,
// a per-key change signal on the main thread, persisted as one JSON file written atomically.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zq::platform {

struct DefaultsValue;
using DefaultsBytes = std::vector<std::uint8_t>;
using DefaultsArray = std::vector<DefaultsValue>;
using DefaultsDictionary = std::map<std::string, DefaultsValue>;
// Seconds since 2001-01-01 00:00:00 UTC.
struct DefaultsDate {
  double secondsSinceReferenceDate = 0;
  bool operator==(const DefaultsDate&) const = default;
};

struct DefaultsValue {
  using Storage = std::variant<bool, std::int64_t, double, std::string, DefaultsBytes, DefaultsDate,
                               DefaultsArray, DefaultsDictionary>;
  Storage value;

  DefaultsValue() : value(false) {}
  DefaultsValue(bool v) : value(v) {}
  DefaultsValue(int v) : value(static_cast<std::int64_t>(v)) {}
  DefaultsValue(std::int64_t v) : value(v) {}
  DefaultsValue(double v) : value(v) {}
  DefaultsValue(const char* v) : value(std::string(v)) {}
  DefaultsValue(std::string v) : value(std::move(v)) {}
  DefaultsValue(DefaultsBytes v) : value(std::move(v)) {}
  DefaultsValue(DefaultsDate v) : value(v) {}
  DefaultsValue(DefaultsArray v) : value(std::move(v)) {}
  DefaultsValue(DefaultsDictionary v) : value(std::move(v)) {}

  template <class T> bool is() const { return std::holds_alternative<T>(value); }
  template <class T> const T* get() const { return std::get_if<T>(&value); }
  bool operator==(const DefaultsValue& other) const { return value == other.value; }
};

// One write of a key as its readers saw it: the value just before and just after it.
struct DefaultsChange {
  std::optional<DefaultsValue> oldValue;
  std::optional<DefaultsValue> newValue;
  // The store's count of writes, this one included; see writeCount().
  std::uint64_t sequence = 0;
};

class UserDefaults {
 public:
  using ChangeCallback = std::function<void(const std::string& key)>;
  using ValueChangeCallback = std::function<void(const std::string& key, const DefaultsChange& change)>;

  // The application's store: <XDG config>/org.quorvel.QuorvelPlayerForMac/<bundle id>.json.
  static UserDefaults& standard();
  // A store backed by the given file (tests, tools).
  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The user's value, else the registered default, else none.
  std::optional<DefaultsValue> object(const std::string& key) const;
  // Read conversions: numbers and the texts "1"/"YES"/"true" (any case) read as true; texts with
  // leading digits read as that integer; absent reads as false / 0 / none.
  bool boolForKey(const std::string& key) const;
  std::int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;
  std::optional<std::string> stringForKey(const std::string& key) const;  // numbers convert to text
  std::optional<DefaultsBytes> dataForKey(const std::string& key) const;
  std::optional<DefaultsArray> arrayForKey(const std::string& key) const;
  std::optional<DefaultsDictionary> dictionaryForKey(const std::string& key) const;

  // Writes persist at once (temp file + fsync + rename) and signal the key's change.
  void set(const std::string& key, DefaultsValue value);
  void removeObject(const std::string& key);
  // Several writes in their order with one rewrite of the file (a value of none removes the key);
  // each key still signals its change.
  void apply(const std::vector<std::pair<std::string, std::optional<DefaultsValue>>>& writes);
  // Registered defaults are never persisted; registering again merges key by key.
  void registerDefaults(const DefaultsDictionary& defaults);
  // The whole user layer as stored (no registered defaults).
  DefaultsDictionary persistentValues() const;

  // The callback runs on the main queue after every write of the key (set or remove).
  // Returns a token for removeObserver.
  std::uint64_t addObserver(const std::string& key, ChangeCallback callback);
  // The same, with the values around that one write, so writes that follow each other before
  // the main queue runs are told apart.
  std::uint64_t addChangeObserver(const std::string& key, ValueChangeCallback callback);
  void removeObserver(std::uint64_t token);

  const std::filesystem::path& filePath() const;
  // How many writes the store has taken so far; a change whose sequence is not above the
  // count read at some moment was written before that moment.
  std::uint64_t writeCount() const;
  // How many times the file has been rewritten by this store.
  std::uint64_t fileWriteCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zq::platform

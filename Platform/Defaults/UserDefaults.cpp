// The defaults store: a user layer persisted as one JSON file, a registered layer kept in
// memory, typed reads with conversions, and per-key change callbacks on the main queue.
#include "Platform/Defaults/UserDefaults.h"

#include <QStandardPaths>
#include <QtGlobal>
#include <atomic>
#include <mutex>

#include "Platform/BundleInfo.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Defaults/DefaultsConversions.h"
#include "Platform/Defaults/DefaultsJson.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace zq::platform {

namespace {

// Observers outlive the store while a change delivery is still queued on the main loop.
struct Observers {
  std::mutex mutex;
  std::uint64_t nextToken = 1;
  std::map<std::uint64_t, std::pair<std::string, UserDefaults::ValueChangeCallback>> byToken;

  std::vector<std::uint64_t> tokensFor(const std::string& key) {
    std::lock_guard lock(mutex);
    std::vector<std::uint64_t> tokens;
    for (const auto& [token, entry] : byToken) {
      if (entry.first == key) tokens.push_back(token);
    }
    return tokens;
  }

  // The callback when the observer is still registered (it may leave during a delivery).
  UserDefaults::ValueChangeCallback callbackFor(std::uint64_t token) {
    std::lock_guard lock(mutex);
    auto it = byToken.find(token);
    return it == byToken.end() ? nullptr : it->second.second;
  }
};

}  // namespace

struct UserDefaults::Impl {
  std::filesystem::path file;
  // Held across a whole write so the file's order of versions is the order of the writes.
  std::mutex writeMutex;
  mutable std::mutex dataMutex;
  DefaultsDictionary user;
  DefaultsDictionary registered;
  // Set when an unreadable file could not be kept aside: writing would destroy it.
  bool writesBlocked = false;
  std::uint64_t writes = 0;
  std::atomic<std::uint64_t> fileWrites{0};
  std::shared_ptr<Observers> observers = std::make_shared<Observers>();

  void load();
  void persistAndNotify(const std::string& key, DefaultsChange change, bool userLayerChanged,
                        std::unique_lock<std::mutex>& dataLock);
  void persistAndNotifyAll(std::vector<std::pair<std::string, DefaultsChange>> changes, bool userLayerChanged,
                           std::unique_lock<std::mutex>& dataLock);
  std::optional<DefaultsValue> lookup(const std::string& key) const;
  // What a reader sees now; the caller holds dataMutex.
  std::optional<DefaultsValue> lookupLocked(const std::string& key) const;
};

void UserDefaults::Impl::load() {
  if (const int removed = detail::removeStaleTemporaries(file)) {
    qWarning("defaults: removed %d temp file(s) of writes cut off before", removed);
  }
  const detail::ReadResult read = detail::readWholeFile(file);
  if (read.status == detail::ReadStatus::missing) return;
  bool keepAside = read.status == detail::ReadStatus::unreadable;
  if (read.status == detail::ReadStatus::ok) {
    detail::DecodedDefaults decoded = detail::decodeDefaultsFile(read.contents);
    user = std::move(decoded.values);
    if (!decoded.parsed) {
      qWarning("defaults: %s is not a JSON object; starting empty", file.c_str());
      keepAside = true;
    }
    for (const auto& key : decoded.skippedKeys) {
      qWarning("defaults: skipped unreadable entry \"%s\" in %s", key.c_str(), file.c_str());
      keepAside = true;
    }
  } else {
    qWarning("defaults: %s", read.error.c_str());
  }
  if (!keepAside) return;
  if (auto aside = detail::setAside(file, read)) {
    qWarning("defaults: kept the previous file as %s", aside->c_str());
  } else {
    qWarning("defaults: could not keep %s aside; it will not be written", file.c_str());
    writesBlocked = true;
  }
}

std::optional<DefaultsValue> UserDefaults::Impl::lookup(const std::string& key) const {
  std::lock_guard lock(dataMutex);
  return lookupLocked(key);
}

std::optional<DefaultsValue> UserDefaults::Impl::lookupLocked(const std::string& key) const {
  if (auto it = user.find(key); it != user.end()) return it->second;
  if (auto it = registered.find(key); it != registered.end()) return it->second;
  return std::nullopt;
}

void UserDefaults::Impl::persistAndNotify(const std::string& key, DefaultsChange change, bool userLayerChanged,
                                          std::unique_lock<std::mutex>& dataLock) {
  std::vector<std::pair<std::string, DefaultsChange>> changes;
  changes.emplace_back(key, std::move(change));
  persistAndNotifyAll(std::move(changes), userLayerChanged, dataLock);
}

void UserDefaults::Impl::persistAndNotifyAll(std::vector<std::pair<std::string, DefaultsChange>> changes,
                                             bool userLayerChanged, std::unique_lock<std::mutex>& dataLock) {
  // A write that leaves the user layer as it was changes nothing on disk: no rewrite, no sync.
  const bool unchanged = !userLayerChanged;
  const std::string text = unchanged ? std::string() : detail::encodeDefaultsFile(user);
  const bool blocked = writesBlocked || unchanged;
  dataLock.unlock();
  if (!blocked) {
    const std::string error = detail::writeFileAtomically(file, text);
    if (!error.empty()) qWarning("defaults: %s", error.c_str());
    ++fileWrites;
  }
  const std::weak_ptr<Observers> weak = observers;
  DispatchQueue::main()->async([weak, changes = std::move(changes)] {
    const auto live = weak.lock();
    if (!live) return;
    for (const auto& [key, change] : changes) {
      for (const auto token : live->tokensFor(key)) {
        if (auto callback = live->callbackFor(token)) callback(key, change);
      }
    }
  });
}

UserDefaults& UserDefaults::standard() {
  // Never destroyed: other threads may still read or write while the process exits.
  static UserDefaults* store = [] {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const std::string id = kBundleIdentifier;
    return new UserDefaults(std::filesystem::path(base.toStdString()) / id / (id + ".json"));
  }();
  return *store;
}

UserDefaults::UserDefaults(std::filesystem::path file) : impl_(std::make_unique<Impl>()) {
  impl_->file = std::move(file);
  impl_->load();
}

UserDefaults::~UserDefaults() = default;

std::optional<DefaultsValue> UserDefaults::object(const std::string& key) const { return impl_->lookup(key); }

bool UserDefaults::boolForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  return value ? detail::toBool(*value) : false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  return value ? detail::toInteger(*value) : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  return value ? detail::toDouble(*value) : 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  return value ? detail::toString(*value) : std::nullopt;
}

std::optional<DefaultsBytes> UserDefaults::dataForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  if (!value || !value->is<DefaultsBytes>()) return std::nullopt;
  return *value->get<DefaultsBytes>();
}

std::optional<DefaultsArray> UserDefaults::arrayForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  if (!value || !value->is<DefaultsArray>()) return std::nullopt;
  return *value->get<DefaultsArray>();
}

std::optional<DefaultsDictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
  const auto value = impl_->lookup(key);
  if (!value || !value->is<DefaultsDictionary>()) return std::nullopt;
  return *value->get<DefaultsDictionary>();
}

void UserDefaults::set(const std::string& key, DefaultsValue value) {
  std::lock_guard writeLock(impl_->writeMutex);
  std::unique_lock dataLock(impl_->dataMutex);
  DefaultsChange change{impl_->lookupLocked(key), std::nullopt};
  const auto stored = impl_->user.find(key);
  const bool changed = stored == impl_->user.end() || !(stored->second == value);
  impl_->user[key] = std::move(value);
  change.newValue = impl_->lookupLocked(key);
  change.sequence = ++impl_->writes;
  impl_->persistAndNotify(key, std::move(change), changed, dataLock);
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard writeLock(impl_->writeMutex);
  std::unique_lock dataLock(impl_->dataMutex);
  DefaultsChange change{impl_->lookupLocked(key), std::nullopt};
  const bool changed = impl_->user.erase(key) > 0;
  change.newValue = impl_->lookupLocked(key);
  change.sequence = ++impl_->writes;
  impl_->persistAndNotify(key, std::move(change), changed, dataLock);
}

void UserDefaults::apply(const std::vector<std::pair<std::string, std::optional<DefaultsValue>>>& writes) {
  if (writes.empty()) return;
  std::lock_guard writeLock(impl_->writeMutex);
  std::unique_lock dataLock(impl_->dataMutex);
  std::vector<std::pair<std::string, DefaultsChange>> changes;
  changes.reserve(writes.size());
  bool anyChanged = false;
  for (const auto& [key, value] : writes) {
    DefaultsChange change{impl_->lookupLocked(key), std::nullopt};
    const auto stored = impl_->user.find(key);
    if (value) {
      anyChanged = anyChanged || stored == impl_->user.end() || !(stored->second == *value);
      impl_->user[key] = *value;
    } else if (stored != impl_->user.end()) {
      anyChanged = true;
      impl_->user.erase(stored);
    }
    change.newValue = impl_->lookupLocked(key);
    change.sequence = ++impl_->writes;
    changes.emplace_back(key, std::move(change));
  }
  impl_->persistAndNotifyAll(std::move(changes), anyChanged, dataLock);
}

void UserDefaults::registerDefaults(const DefaultsDictionary& defaults) {
  std::lock_guard lock(impl_->dataMutex);
  for (const auto& [key, value] : defaults) impl_->registered[key] = value;
}

DefaultsDictionary UserDefaults::persistentValues() const {
  std::lock_guard lock(impl_->dataMutex);
  return impl_->user;
}

std::uint64_t UserDefaults::addObserver(const std::string& key, ChangeCallback callback) {
  if (!callback) return addChangeObserver(key, nullptr);
  return addChangeObserver(key, [callback = std::move(callback)](const std::string& changed, const DefaultsChange&) {
    callback(changed);
  });
}

std::uint64_t UserDefaults::addChangeObserver(const std::string& key, ValueChangeCallback callback) {
  auto& observers = *impl_->observers;
  std::lock_guard lock(observers.mutex);
  const std::uint64_t token = observers.nextToken++;
  observers.byToken.emplace(token, std::make_pair(key, std::move(callback)));
  return token;
}

void UserDefaults::removeObserver(std::uint64_t token) {
  auto& observers = *impl_->observers;
  std::lock_guard lock(observers.mutex);
  observers.byToken.erase(token);
}

const std::filesystem::path& UserDefaults::filePath() const { return impl_->file; }

std::uint64_t UserDefaults::fileWriteCount() const { return impl_->fileWrites.load(); }

std::uint64_t UserDefaults::writeCount() const {
  std::lock_guard lock(impl_->dataMutex);
  return impl_->writes;
}

}  // namespace zq::platform

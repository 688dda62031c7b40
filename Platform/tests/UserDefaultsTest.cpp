// The defaults store: exact round trips through the file, read conversions, the registered
// layer, broken files kept aside, change callbacks on the main loop, writes from many threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "Platform/Defaults/UserDefaults.h"
#include "zqtest/TempDir.h"

using namespace zq::platform;
using zqtest::TempDir;

namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::filesystem::path> brokenCopies(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".broken-") != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

QCoreApplication& app() {
  static int argc = 1;
  static char arg0[] = "PlatformDefaultsTest";
  static char* argv[] = {arg0, nullptr};
  static auto* instance = new QCoreApplication(argc, argv);
  return *instance;
}

template <class Pred>
bool processEventsUntil(Pred pred) {
  QDeadlineTimer limit(20000);
  while (!pred()) {
    if (limit.hasExpired()) return false;
    app().processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

class UserDefaultsTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path file = dir / "sub" / "store.json";
};

}  // namespace

TEST_F(UserDefaultsTest, EveryValueTypeRoundTripsExactlyThroughTheFile) {
  const DefaultsBytes bytes{0, 1, 2, 0xFF, 0, 0x80};
  const std::string notUtf8("a\xFF\xFE z", 5);
  const std::vector<std::pair<std::string, DefaultsValue>> cases = {
      {"boolTrue", true},
      {"boolFalse", false},
      {"intZero", 0},
      {"intMax", std::numeric_limits<std::int64_t>::max()},
      {"intMin", std::numeric_limits<std::int64_t>::min()},
      {"intBeyondDoublePrecision", std::int64_t(9007199254740993)},
      {"doubleIntegral", 1.0},
      {"doubleFraction", 0.1},
      {"doubleTiny", 5e-324},
      {"doubleHuge", 1.7976931348623157e308},
      {"doubleNegZero", -0.0},
      {"doubleInf", std::numeric_limits<double>::infinity()},
      {"doubleNegInf", -std::numeric_limits<double>::infinity()},
      {"textEmpty", ""},
      {"textUnicode", "播放列表 \"quoted\" \\ \n\t\x01"},
      {"textNotUtf8", notUtf8},
      {"bytesEmpty", DefaultsBytes{}},
      {"bytes", bytes},
      {"date", DefaultsDate{725846400.125}},
      {"arrayMixed", DefaultsArray{1, 1.0, "1", true, bytes, DefaultsArray{}, DefaultsDictionary{}}},
      {"dictLooksTagged", DefaultsDictionary{{"$data", "not base64!"}}},
      {"dictTagAndMore", DefaultsDictionary{{"$date", 3}, {"plain", DefaultsDictionary{{"$dict", 1}}}}},
      {"dictKeyNotUtf8", DefaultsDictionary{{notUtf8, 7}, {"b", 8}}},
      {"$topLevelDollar", 5},
  };
  {
    UserDefaults store(file);
    for (const auto& [key, value] : cases) store.set(key, value);
    store.set("doubleNan", std::numeric_limits<double>::quiet_NaN());
  }
  UserDefaults reloaded(file);
  for (const auto& [key, value] : cases) {
    SCOPED_TRACE(key);
    const auto read = reloaded.object(key);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value.index(), value.value.index());
    EXPECT_TRUE(*read == value);
  }
  EXPECT_TRUE(std::signbit(*reloaded.object("doubleNegZero")->get<double>()));
  const auto nan = reloaded.object("doubleNan");
  ASSERT_TRUE(nan && nan->is<double>());
  EXPECT_TRUE(std::isnan(*nan->get<double>()));
  EXPECT_EQ(reloaded.persistentValues().size(), cases.size() + 1);
  EXPECT_TRUE(brokenCopies(file.parent_path()).empty());
}

TEST_F(UserDefaultsTest, ReadConversionsFollowTheStoredType) {
  struct Case {
    const char* name;
    std::optional<DefaultsValue> value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<std::string> asString;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false, 0, 0, std::nullopt},
      {"true", true, true, 1, 1, "1"},
      {"false", false, false, 0, 0, "0"},
      {"int", 42, true, 42, 42, "42"},
      {"negative int", -3, true, -3, -3, "-3"},
      {"zero", 0, false, 0, 0, "0"},
      {"big int", std::int64_t(1) << 60, true, std::int64_t(1) << 60, 1152921504606846976.0, "1152921504606846976"},
      {"double", 2.75, true, 2, 2.75, "2.75"},
      {"negative double", -2.75, true, -2, -2.75, "-2.75"},
      {"double integral", 3.0, true, 3, 3, "3"},
      {"double too big", 1e300, true, std::numeric_limits<std::int64_t>::max(), 1e300, "1e+300"},
      {"double small", 0.25, true, 0, 0.25, "0.25"},
      {"text YES", "YES", true, 0, 0, "YES"},
      {"text yes", "yes", true, 0, 0, "yes"},
      {"text True", "True", true, 0, 0, "True"},
      {"text 1", "1", true, 1, 1, "1"},
      {"text 2", "2", true, 2, 2, "2"},
      {"text 0", "0", false, 0, 0, "0"},
      {"text no", "no", false, 0, 0, "no"},
      {"text yesno", "yesno", false, 0, 0, "yesno"},
      {"text leading digits", "12abc", true, 12, 12, "12abc"},
      {"text signed", "  -7x", true, -7, -7, "  -7x"},
      {"text plus", "+5", true, 5, 5, "+5"},
      {"text decimal", "3.9kg", true, 3, 3.9, "3.9kg"},
      {"text fraction only", ".5", false, 0, 0.5, ".5"},
      {"text overflow", "99999999999999999999", true, std::numeric_limits<std::int64_t>::max(), 1e20,
       "99999999999999999999"},
      {"text letters", "abc", false, 0, 0, "abc"},
      {"text empty", "", false, 0, 0, ""},
      {"bytes", DefaultsBytes{1}, false, 0, 0, std::nullopt},
      {"date", DefaultsDate{5}, false, 0, 0, std::nullopt},
      {"array", DefaultsArray{1}, false, 0, 0, std::nullopt},
  };
  UserDefaults store(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value) store.set("k", *c.value); else store.removeObject("k");
    EXPECT_EQ(store.boolForKey("k"), c.asBool);
    EXPECT_EQ(store.integerForKey("k"), c.asInteger);
    EXPECT_DOUBLE_EQ(store.doubleForKey("k"), c.asDouble);
    EXPECT_EQ(store.stringForKey("k"), c.asString);
  }
  store.set("d", DefaultsBytes{9});
  store.set("a", DefaultsArray{1});
  store.set("m", DefaultsDictionary{{"x", 1}});
  EXPECT_EQ(store.dataForKey("d"), DefaultsBytes{9});
  EXPECT_FALSE(store.dataForKey("a"));
  EXPECT_EQ(store.arrayForKey("a"), DefaultsArray{1});
  EXPECT_FALSE(store.arrayForKey("m"));
  EXPECT_EQ(store.dictionaryForKey("m"), (DefaultsDictionary{{"x", 1}}));
  EXPECT_FALSE(store.dictionaryForKey("d"));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUnderTheUserLayerAndAreNeverPersisted) {
  {
    UserDefaults store(file);
    store.registerDefaults({{"volume", 100}, {"speed", 1.0}});
    store.registerDefaults({{"volume", 80}, {"mode", "loop"}});  // merges key by key
    EXPECT_EQ(store.integerForKey("volume"), 80);
    EXPECT_EQ(store.doubleForKey("speed"), 1.0);
    store.set("volume", 150);
    EXPECT_EQ(store.integerForKey("volume"), 150);
    EXPECT_EQ(store.persistentValues(), (DefaultsDictionary{{"volume", 150}}));
    store.removeObject("volume");
    EXPECT_EQ(store.integerForKey("volume"), 80);
    store.set("other", 1);
  }
  UserDefaults reloaded(file);
  EXPECT_FALSE(reloaded.object("volume"));
  EXPECT_FALSE(reloaded.object("mode"));
  EXPECT_EQ(reloaded.persistentValues(), (DefaultsDictionary{{"other", 1}}));
}

TEST_F(UserDefaultsTest, BrokenFileIsKeptAsideAndReadableEntriesSurvive) {
  struct Case {
    const char* name;
    std::string contents;
    DefaultsDictionary survivors;
  };
  const Case cases[] = {
      {"cut off", "{\"a\": 1, \"b\": [1, 2", {}},
      {"not an object", "[1, 2, 3]", {}},
      {"empty file", "", {}},
      {"bad entries", R"({"good": 5, "bad": {"$data": "***"}, "nothing": null, "alsoGood": {"$date": 7.5},
                          "unknown": {"$what": 1}})",
       {{"good", 5}, {"alsoGood", DefaultsDate{7.5}}}},
      // Nested far past anything stored: that entry is skipped instead of exhausting the stack.
      {"nested a hundred thousand deep",
       "{\"kept\": true, \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}", {{"kept", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    const auto path = caseDir / "store.json";
    writeText(path, c.contents);
    UserDefaults store(path);
    EXPECT_EQ(store.persistentValues(), c.survivors);
    auto copies = brokenCopies(caseDir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readText(copies[0]), c.contents);
    // The file is still the original until the next write replaces it.
    EXPECT_EQ(readText(path), c.contents);
    store.set("new", 1);
    auto expected = c.survivors;
    expected["new"] = 1;
    EXPECT_EQ(UserDefaults(path).persistentValues(), expected);
    EXPECT_EQ(brokenCopies(caseDir.path()).size(), 1u);
  }
}

TEST_F(UserDefaultsTest, TheSameBrokenFileFoundAtEveryStartIsKeptOnce) {
  const std::string broken = "{\"a\": 1, \"b\": [1, 2";
  std::filesystem::create_directories(file.parent_path());
  for (int start = 0; start < 3; ++start) {
    writeText(file, broken);
    UserDefaults store(file);
  }
  EXPECT_EQ(brokenCopies(file.parent_path()).size(), 1u);
  writeText(file, broken + " ");
  UserDefaults other(file);
  EXPECT_EQ(brokenCopies(file.parent_path()).size(), 2u) << "other contents get a copy of their own";
}

TEST_F(UserDefaultsTest, CutOffWritesLeaveNoTempFileAfterTheNextStartAndEqualValuesAreNotRewritten) {
  std::filesystem::create_directories(file.parent_path());
  {
    UserDefaults store(file);
    store.set("k", 1);
  }
  // What a write killed before its rename leaves: a temp file nobody holds.
  writeText(file.string() + ".tmp-AbC123", "{\"half");
  UserDefaults store(file);
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(store.integerForKey("k"), 1);
  const auto before = std::filesystem::last_write_time(file);
  const auto inode = [&] {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_ino;
  };
  const auto firstInode = inode();
  store.set("k", 1);
  EXPECT_EQ(inode(), firstInode) << "an equal value replaces nothing";
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  store.set("k", 2);
  EXPECT_NE(inode(), firstInode) << "a new value is written";
  EXPECT_EQ(UserDefaults(file).integerForKey("k"), 2);
}

TEST_F(UserDefaultsTest, UnreadableFileIsMovedAsideBeforeTheFirstWrite) {
  // A folder in the file's place cannot be read, even by root.
  std::filesystem::create_directories(file);
  writeText(file / "inside", "keep me");
  UserDefaults store(file);
  EXPECT_TRUE(store.persistentValues().empty());
  auto copies = brokenCopies(file.parent_path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readText(copies[0] / "inside"), "keep me");
  store.set("k", "v");
  EXPECT_EQ(UserDefaults(file).stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, ChangeCallbacksRunOnTheMainLoopForTheirKeyOnly) {
  app();
  UserDefaults store(file);
  std::vector<std::string> seen;
  int otherCalls = 0;
  bool allOnMain = true;
  const auto mainThread = std::this_thread::get_id();
  store.addObserver("watched", [&](const std::string& key) {
    seen.push_back(key);
    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
  });
  const auto removed = store.addObserver("watched", [&](const std::string&) { ++otherCalls; });
  store.addObserver("other", [&](const std::string&) { ++otherCalls; });
  store.removeObserver(removed);

  std::thread writer([&] {
    store.set("watched", 1);
    store.set("unwatched", 2);
    store.removeObject("watched");
  });
  writer.join();
  // Delivery is queued, never run inside the write.
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(processEventsUntil([&] { return seen.size() == 2; }));
  // A later write's delivery has run, so no earlier call for "watched" is still queued.
  store.set("other", 3);
  ASSERT_TRUE(processEventsUntil([&] { return otherCalls == 1; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"watched", "watched"}));
  EXPECT_TRUE(allOnMain);
}

TEST_F(UserDefaultsTest, ConcurrentWritersAndReadersLoseNothing) {
  constexpr int kThreads = 8, kKeys = 25;
  {
    UserDefaults store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int k = 0; k < kKeys; ++k) {
          store.set("t" + std::to_string(t) + "k" + std::to_string(k), t * 1000 + k);
          (void)store.integerForKey("t0k0");
          (void)store.persistentValues();
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  UserDefaults reloaded(file);
  ASSERT_EQ(reloaded.persistentValues().size(), std::size_t(kThreads * kKeys));
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeys; ++k) {
      EXPECT_EQ(reloaded.integerForKey("t" + std::to_string(t) + "k" + std::to_string(k)), t * 1000 + k);
    }
  }
}

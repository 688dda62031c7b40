// The plug-in records as the defaults store holds them: the exact stored text, a round trip,
// and stored values that do not read, which are kept aside and never lost.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Business/Plugin/Manager/ZQPluginManager.h"
#include "Business/Plugin/Model/ZQPluginInfo.h"
#include "zqtest/TempDir.h"

using zq::platform::DefaultsBytes;
using zq::platform::UserDefaults;

namespace {

class PluginStore : public ::testing::Test {
 protected:
  std::string storedText(const std::string& key) {
    const auto value = store->object(key);
    if (!value || !value->is<DefaultsBytes>()) return "<not data>";
    const DefaultsBytes& bytes = *value->get<DefaultsBytes>();
    return {bytes.begin(), bytes.end()};
  }
  void storeText(const std::string& key, const std::string& text) { store->set(key, DefaultsBytes(text.begin(), text.end())); }
  // The keys that hold a value kept aside from the given key.
  std::vector<std::string> asideKeys(const std::string& key) {
    std::vector<std::string> found;
    for (const auto& [name, value] : store->persistentValues()) {
      if (name.rfind(key + ZQPluginStore::kUnreadableInfix, 0) == 0) found.push_back(name);
    }
    return found;
  }
  zqtest::TempDir dir;
  std::unique_ptr<UserDefaults> store = std::make_unique<UserDefaults>(dir / "defaults.json");
};

const ZQPluginInfo kSubtitles{"subs", "finds subtitles", "1.2", "https://example.org/subs", "python",
                              "https://example.org/subs.zip", "/plugins/subs", ZQPluginStatus::disable};
const ZQPluginInfo kLyrics{"lyrics", "", "0.1", "", "python", "", "", ZQPluginStatus::normal};

TEST_F(PluginStore, RecordsAreStoredInTheirKeyOrderAndReadBackAfterAReopen) {
  ASSERT_TRUE(ZQPluginStore::saveInfoList({kSubtitles, kLyrics}, *store));
  ASSERT_TRUE(ZQPluginStore::saveAccelerate({{"https://a/{path}", "https://b/{path}"}, {"https://z/{path}"}}, *store));
  EXPECT_EQ(storedText("kZQPluginInfoListCacheKey"),
            R"([{"name":"subs","desc":"finds subtitles","version":"1.2","sourceUrl":"https://example.org/subs",)"
            R"("type":"python","downloadUrl":"https://example.org/subs.zip","saveUrl":"/plugins/subs","status":"disable"},)"
            R"({"name":"lyrics","desc":"","version":"0.1","sourceUrl":"","type":"python","downloadUrl":"","saveUrl":"",)"
            R"("status":"normal"}])");
  EXPECT_EQ(storedText("kZQPluginDownloadAccelerateCacheKey"),
            R"({"raw":["https://a/{path}","https://b/{path}"],"zip":["https://z/{path}"]})");

  store = std::make_unique<UserDefaults>(dir / "defaults.json");
  EXPECT_EQ(ZQPluginStore::loadInfoList(*store), (std::vector<ZQPluginInfo>{kSubtitles, kLyrics}));
  const auto accelerate = ZQPluginStore::loadAccelerate(*store);
  ASSERT_TRUE(accelerate);
  EXPECT_EQ(accelerate->raw, (std::vector<std::string>{"https://a/{path}", "https://b/{path}"}));
  EXPECT_EQ(accelerate->zip, std::vector<std::string>{"https://z/{path}"});
  EXPECT_TRUE(asideKeys("kZQPluginInfoListCacheKey").empty());

  // A manager made on this store lists what it holds and has a host object to hand engines to.
  ZQPluginManager manager(*store);
  EXPECT_EQ(manager.pluginInfos().size(), 2u);
  EXPECT_TRUE(manager.accelerateConfiguration());
  ASSERT_TRUE(manager.sdkManager());
  EXPECT_FALSE(manager.sdkManager()->corvex());
}

TEST_F(PluginStore, NothingStoredReadsAsNothingAndKeepsNothingAside) {
  EXPECT_TRUE(ZQPluginStore::loadInfoList(*store).empty());
  EXPECT_FALSE(ZQPluginStore::loadAccelerate(*store));
  EXPECT_TRUE(store->persistentValues().empty());
}

TEST_F(PluginStore, AStoredListThatDoesNotReadIsKeptAsideWithTheRecordsThatDo) {
  const std::string good = R"({"name":"ok","desc":"","version":"1","sourceUrl":"","type":"t","downloadUrl":"","saveUrl":"","status":"normal"})";
  const struct {
    const char* what;
    std::string text;
    size_t readable;
  } cases[] = {
      {"not JSON", "[{\"name\":", 0},
      {"not a list", good, 0},
      {"a record without its status", R"([{"name":"x","desc":"","version":"1","sourceUrl":"","type":"t","downloadUrl":"","saveUrl":""}])", 0},
      {"an unknown status beside a good record", "[" + good + R"(,{"name":"y","desc":"","version":"1","sourceUrl":"","type":"t","downloadUrl":"","saveUrl":"","status":"gone"}])", 1},
      {"a number where a text goes", R"([{"name":1,"desc":"","version":"1","sourceUrl":"","type":"t","downloadUrl":"","saveUrl":"","status":"normal"}])", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store = std::make_unique<UserDefaults>(dir / (std::string("case-") + std::to_string(&c - cases) + ".json"));
    storeText("kZQPluginInfoListCacheKey", c.text);
    EXPECT_EQ(ZQPluginStore::loadInfoList(*store).size(), c.readable);
    const auto aside = asideKeys("kZQPluginInfoListCacheKey");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(storedText(aside.front()), c.text);
    // Saving the readable records afterwards leaves the copy kept aside as it was.
    ASSERT_TRUE(ZQPluginStore::saveInfoList({kLyrics}, *store));
    EXPECT_EQ(storedText(aside.front()), c.text);
  }
}

TEST_F(PluginStore, AStoredMirrorListThatDoesNotReadIsKeptAside) {
  for (const std::string text : {R"({"raw":["a"]})", R"({"raw":["a"],"zip":[2]})", R"(["a"])"}) {
    SCOPED_TRACE(text);
    store = std::make_unique<UserDefaults>(dir / "mirrors.json");
    store->removeObject("kZQPluginDownloadAccelerateCacheKey");
    for (const auto& key : asideKeys("kZQPluginDownloadAccelerateCacheKey")) store->removeObject(key);
    storeText("kZQPluginDownloadAccelerateCacheKey", text);
    EXPECT_FALSE(ZQPluginStore::loadAccelerate(*store));
    const auto aside = asideKeys("kZQPluginDownloadAccelerateCacheKey");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(storedText(aside.front()), text);
  }
}

}  // namespace

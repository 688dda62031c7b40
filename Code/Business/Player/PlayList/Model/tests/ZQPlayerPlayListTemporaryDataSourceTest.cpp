// Search lists: what they store, how they rebuild from the default list, and removal through them.
#include <gtest/gtest.h>

#include "Business/Player/PlayList/Model/ZQPlayerPlayListTemporaryDataSource.h"
#include "PlayListModelTestSupport.h"

namespace {

struct TemporaryListFixture : ::testing::Test {
  void SetUp() override {
    playListModelTestApp();
    defaultList = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
    ASSERT_TRUE(loadAndWait(*defaultList));
  }
  std::unique_ptr<ZQPlayerPlayListTemporaryDataSource> makeList(const std::string& id = "abc") {
    return std::make_unique<ZQPlayerPlayListTemporaryDataSource>(id, defaultList, store.get());
  }
  void storeURLs(const std::string& id, const std::vector<std::string>& urls) {
    store.setText("playlist_" + id, ZQJson(urls).dump());
  }

  TestStore store;
  std::shared_ptr<ZQPlayerPlayListDefaultDataSource> defaultList;
  ZQPlayerPlayListItemRef a = entry(QUrl("https://h/a"), "a"), b = entry(QUrl("https://h/b"), "b"),
                          c = entry(QUrl("https://h/c"), "c");
};

TEST_F(TemporaryListFixture, RebuildsFromTheDefaultListInItsOrder) {
  defaultList->add({a, b, c});
  struct Case {
    const char* name;
    std::string stored;
    std::vector<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"default order decides", R"(["https://h/b","https://h/a"])", {"a", "b"}},
      {"stored twice appears twice", R"(["https://h/c","https://h/c"])", {"c", "c"}},
      {"unknown URL dropped", R"(["https://h/zzz","https://h/b"])", {"b"}},
      {"unreadable", R"({"x":1})", {}},
      {"absent", "", {}},
  };
  for (const auto& c : cases) {
    if (c.stored.empty()) {
      store->removeObject("playlist_abc");
    } else {
      store.setText("playlist_abc", c.stored);
    }
    auto list = makeList();
    bool done = false;
    list->loadPlayList([&done] { done = true; });
    EXPECT_TRUE(done) << c.name << ": finishes before it returns";
    EXPECT_EQ(namesOf(list->innerList()), c.loaded) << c.name;
    EXPECT_EQ(namesOf(list->itemList()), c.loaded) << c.name;
    for (const auto& item : list->innerList()) {
      EXPECT_EQ(item, ZQPlayerPlayListItemList::find(defaultList->innerList(), item->fileURL()))
          << c.name << ": the default list's own entry objects";
    }
  }
}

TEST_F(TemporaryListFixture, LoadingBeforeTheDefaultListGivesNothing) {
  storeURLs("q", {"https://h/a"});
  auto emptyDefault = std::make_shared<ZQPlayerPlayListDefaultDataSource>(store.get());
  ZQPlayerPlayListTemporaryDataSource list("q", emptyDefault, store.get());
  list.loadPlayList(nullptr);
  EXPECT_TRUE(list.innerList().empty());
}

TEST_F(TemporaryListFixture, LoadingAFilledListReadsNothing) {
  defaultList->add({a, b});
  auto list = makeList();
  list->setItems({b}, false);
  storeURLs("abc", {"https://h/a"});
  list->loadPlayList(nullptr);
  EXPECT_EQ(list->innerList(), (ZQPlayerPlayListItems{b}));
}

TEST_F(TemporaryListFixture, SetItemsStoresURLsOnlyWhenAsked) {
  auto list = makeList("x y");
  list->setItems({a, b}, false);
  EXPECT_EQ(store.text("playlist_x y"), "<absent>");
  list->setItems({b, a}, true);
  EXPECT_EQ(store.text("playlist_x y"), R"(["https://h/b","https://h/a"])");
  list->setItems({}, true);
  EXPECT_EQ(store.text("playlist_x y"), "[]");
}

TEST_F(TemporaryListFixture, RemovingGoesThroughTheDefaultList) {
  auto d = entry(QUrl("https://h/d"), "d");
  defaultList->add({a, b, c, d});
  auto list = makeList();
  list->setItems({a, b}, true);

  list->remove({entry(QUrl("https://h/c"))});  // not in this list
  EXPECT_EQ(namesOf(defaultList->innerList()), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(store.text("playlist_abc"), R"(["https://h/a","https://h/b"])") << "nothing stored here";

  list->remove({entry(QUrl("https://h/a"))});
  EXPECT_EQ(namesOf(list->innerList()), (std::vector<std::string>{"b"}));
  EXPECT_EQ(store.text("playlist_abc"), R"(["https://h/b"])");

  list->removeAll();
  EXPECT_EQ(namesOf(defaultList->innerList()), (std::vector<std::string>{"d"}));
  EXPECT_EQ(store.text("playlist_abc"), "[]");
  flush(*defaultList);
  EXPECT_NE(store.listText().find("https://h/d"), std::string::npos);
  EXPECT_EQ(store.listText().find("https://h/a"), std::string::npos);
}

}  // namespace

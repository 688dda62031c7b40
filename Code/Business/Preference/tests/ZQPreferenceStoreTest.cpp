// The preference store over a real defaults store: vetoes, observers per key, and one piece of
// news per change whatever path the change took.
#include <QCheckBox>
#include <QSlider>
#include <vector>

#include "Business/Preference/Store/ZQPreference.h"
#include "PreferenceTestSupport.h"

using zq::platform::DefaultsValue;

namespace {

// Records what it was asked and told; answers the veto question only when given an answer.
class RecordingObserver : public ZQPreferenceObserverProtocol {
 public:
  explicit RecordingObserver(std::optional<bool> answer = std::nullopt) : answer_(answer) {}

  std::optional<bool> valueShouldChanged(const DefaultsValue& value, const std::string& key) override {
    if (!answer_) return std::nullopt;
    asked.push_back({key, value});
    return answer_;
  }
  void valueDidChange(const DefaultsValue& value, const std::string& key) override { told.push_back({key, value}); }

  std::vector<std::pair<std::string, DefaultsValue>> asked;
  std::vector<std::pair<std::string, DefaultsValue>> told;

 private:
  std::optional<bool> answer_;
};

}  // namespace

TEST_F(PreferenceStoreTest, WriteWithoutObserversIsStored) {
  ZQPreference::setValue(std::string("fast"), "store.unobserved");
  EXPECT_EQ(store->stringForKey("store.unobserved"), "fast");
}

TEST_F(PreferenceStoreTest, OneRefusalAmongSeveralVetoesAndEveryObserverIsAsked) {
  store->set("store.veto", std::string("old"));
  auto yes = std::make_shared<RecordingObserver>(true);
  auto no = std::make_shared<RecordingObserver>(false);
  auto silent = std::make_shared<RecordingObserver>();  // answers nothing: never a refusal
  auto lateYes = std::make_shared<RecordingObserver>(true);
  for (const auto& o : {yes, no, silent, lateYes}) ZQPreference::addObserver(o, "store.veto");

  ZQPreference::setValue(std::string("new"), "store.veto");
  drainMainQueue();

  EXPECT_EQ(store->stringForKey("store.veto"), "old");
  for (const auto& o : {yes, no, lateYes}) {
    ASSERT_EQ(o->asked.size(), 1u);
    EXPECT_EQ(o->asked[0].first, "store.veto");
    EXPECT_EQ(o->asked[0].second, DefaultsValue(std::string("new")));
    EXPECT_TRUE(o->told.empty());  // nothing changed, so nobody hears of a change
  }
}

TEST_F(PreferenceStoreTest, ObserversThatAllowOrDoNotAnswerLetTheWriteThrough) {
  auto yes = std::make_shared<RecordingObserver>(true);
  auto silent = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(yes, "store.allowed");
  ZQPreference::addObserver(silent, "store.allowed");

  ZQPreference::setValue(7, "store.allowed");
  drainMainQueue();

  EXPECT_EQ(store->integerForKey("store.allowed"), 7);
  EXPECT_EQ(yes->told.size(), 1u);
  ASSERT_EQ(silent->told.size(), 1u);
  EXPECT_EQ(silent->told[0].second, DefaultsValue(7));
}

TEST_F(PreferenceStoreTest, SeveralValuesAreWrittenOnceEachAskedOfItsOwnObservers) {
  store->set("store.batch.vetoed", std::string("kept"));
  auto no = std::make_shared<RecordingObserver>(false);
  auto yes = std::make_shared<RecordingObserver>(true);
  ZQPreference::addObserver(no, "store.batch.vetoed");
  ZQPreference::addObserver(yes, "store.batch.first");
  const auto writesBefore = store->fileWriteCount();

  ZQPreference::setValues({{"store.batch.first", DefaultsValue(1)},
                           {"store.batch.vetoed", DefaultsValue(std::string("lost"))},
                           {"store.batch.last", DefaultsValue(std::string("three"))}});
  drainMainQueue();

  EXPECT_EQ(store->fileWriteCount(), writesBefore + 1) << "one file write for the values let through";
  EXPECT_EQ(store->integerForKey("store.batch.first"), 1);
  EXPECT_EQ(store->stringForKey("store.batch.vetoed"), "kept");
  EXPECT_EQ(store->stringForKey("store.batch.last"), "three");
  ASSERT_EQ(no->asked.size(), 1u);
  EXPECT_TRUE(no->told.empty());
  ASSERT_EQ(yes->asked.size(), 1u);
  EXPECT_EQ(yes->told.size(), 1u);

  // Values already stored leave the file alone.
  ZQPreference::setValues({{"store.batch.first", DefaultsValue(1)}});
  EXPECT_EQ(store->fileWriteCount(), writesBefore + 1);
}

TEST_F(PreferenceStoreTest, ObserversHearOnlyTheirOwnKeys) {
  auto a = std::make_shared<RecordingObserver>(false);
  auto b = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(a, "store.keyA");
  ZQPreference::addObserver(b, "store.keyB");

  ZQPreference::setValue(true, "store.keyB");  // a's refusal is about keyA only
  drainMainQueue();

  EXPECT_TRUE(store->boolForKey("store.keyB"));
  EXPECT_TRUE(a->asked.empty());
  EXPECT_TRUE(a->told.empty());
  ASSERT_EQ(b->told.size(), 1u);
  EXPECT_EQ(b->told[0].first, "store.keyB");
}

TEST_F(PreferenceStoreTest, RepeatedRegistrationsStillGiveOneNoticePerWrite) {
  auto first = std::make_shared<RecordingObserver>(true);
  auto second = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(first, "store.once");
  ZQPreference::addObserver(first, "store.once");
  ZQPreference::addObserver(second, "store.once");
  ZQPreference::addObserver(second, "store.once");

  ZQPreference::setValue(std::string("1"), "store.once");
  drainMainQueue();
  ZQPreference::setValue(std::string("2"), "store.once");
  drainMainQueue();

  EXPECT_EQ(first->asked.size(), 2u);
  ASSERT_EQ(first->told.size(), 2u);
  ASSERT_EQ(second->told.size(), 2u);
  EXPECT_EQ(second->told[1].second, DefaultsValue(std::string("2")));
}

TEST_F(PreferenceStoreTest, EveryWritePathReachesTheObservers) {
  auto observer = std::make_shared<RecordingObserver>(false);  // refuses whatever it is asked
  ZQPreference::addObserver(observer, "store.paths");

  store->set("store.paths", 3);  // straight into the defaults store
  drainMainQueue();
  QCheckBox box;
  ZQPreference::bind(&box, "store.paths");
  EXPECT_TRUE(box.isChecked());  // 3 reads as true
  box.setChecked(false);         // a bound control writes without asking
  drainMainQueue();

  EXPECT_TRUE(observer->asked.empty());
  ASSERT_EQ(observer->told.size(), 2u);
  EXPECT_EQ(observer->told[0].second, DefaultsValue(3));
  EXPECT_EQ(observer->told[1].second, DefaultsValue(false));
  EXPECT_FALSE(store->boolForKey("store.paths"));
}

TEST_F(PreferenceStoreTest, BoundControlsFollowWritesMadeElsewhere) {
  store->registerDefaults({{"store.slider", std::string("40")}});
  QSlider slider;
  slider.setRange(0, 100);
  ZQPreference::bind(&slider, "store.slider");
  EXPECT_EQ(slider.value(), 40);  // the registered default shows until a value is stored

  ZQPreference::setValue(75, "store.slider");
  drainMainQueue();
  EXPECT_EQ(slider.value(), 75);

  slider.setValue(20);
  EXPECT_EQ(store->integerForKey("store.slider"), 20);
}

TEST_F(PreferenceStoreTest, AWriteThatLeavesTheValueReportsNothing) {
  store->set("store.same", std::string("x"));
  drainMainQueue();
  auto observer = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(observer, "store.same");

  ZQPreference::setValue(std::string("x"), "store.same");
  drainMainQueue();
  EXPECT_TRUE(observer->told.empty());

  ZQPreference::setValue(std::string("y"), "store.same");
  drainMainQueue();
  EXPECT_EQ(observer->told.size(), 1u);
}

TEST_F(PreferenceStoreTest, AFreedObserverIsNoLongerCalled) {
  auto staying = std::make_shared<RecordingObserver>(true);
  auto leaving = std::make_shared<RecordingObserver>(false);
  ZQPreference::addObserver(staying, "store.freed");
  ZQPreference::addObserver(leaving, "store.freed");
  leaving.reset();

  ZQPreference::setValue(std::string("v"), "store.freed");
  drainMainQueue();

  EXPECT_EQ(store->stringForKey("store.freed"), "v");
  EXPECT_EQ(staying->told.size(), 1u);
}

TEST_F(PreferenceStoreTest, WritesBackAndForthBeforeTheNewsRunsAreEachAChange) {
  store->set("store.aba", std::string("A"));
  drainMainQueue();
  auto observer = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(observer, "store.aba");

  // Two user actions in one turn of the main loop: to B and back to A.
  ZQPreference::setValue(std::string("B"), "store.aba");
  ZQPreference::setValue(std::string("A"), "store.aba");
  drainMainQueue();

  ASSERT_EQ(observer->told.size(), 2u);
  EXPECT_EQ(observer->told[0].second, DefaultsValue(std::string("B")));
  EXPECT_EQ(observer->told[1].second, DefaultsValue(std::string("A")));
}

TEST_F(PreferenceStoreTest, EachObserverHearsEachChangeOnceHoweverOftenItRegistered) {
  auto twice = std::make_shared<RecordingObserver>();
  auto once = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(twice, "store.many");
  ZQPreference::addObserver(twice, "store.many");
  ZQPreference::addObserver(once, "store.many");
  // A page built again registers its new cells: the earlier registrations must not multiply.
  for (int i = 0; i < 3; ++i) ZQPreference::addObserver(std::make_shared<RecordingObserver>(), "store.many");

  ZQPreference::setValue(1, "store.many");
  drainMainQueue();

  EXPECT_EQ(twice->told.size(), 1u);
  EXPECT_EQ(once->told.size(), 1u);
}

TEST_F(PreferenceStoreTest, NewsOfAWriteMadeBeforeRegisteringIsNotDelivered) {
  store->set("store.early", std::string("before"));
  auto observer = std::make_shared<RecordingObserver>();
  ZQPreference::addObserver(observer, "store.early");  // the write's news is still queued
  drainMainQueue();
  EXPECT_TRUE(observer->told.empty());
}

// The preference window's views over a real store: pages built from the shipped description,
// every kind of cell reading, writing and following its key (vetoes put the cell back), the
// tab list and the window itself.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Module/ZQPreferenceKeyBridge.h"
#include "Business/Preference/Shortcut/View/ZQPreferenceShortcutView.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceButtonSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCheckSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceColorSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxDataSources.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceComboBoxSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceCustomSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceFileSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceInfoSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSelectSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/SectionCell/ZQPreferenceSliderSectionCell.h"
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceSectionView.h"
#include "Business/Preference/View/PageView/Common/SectionView/ZQPreferenceViewHelper.h"
#include "Business/Preference/View/PageView/ZQPreferencePageView.h"
#include "Business/Preference/View/Window/ZQPreferenceView.h"
#include "Business/Preference/View/Support/ZQPreferenceBorderedButton.h"
#include "Business/Preference/View/Window/ZQPreferenceWindowController.h"
#include "Foundation/UIKit/Button/ZQButton.h"
#include "Foundation/UIKit/ColorWell/ZQColorWell.h"
#include "Foundation/UIKit/ColorWell/ZQIndicatedColorWell.h"
#include "Foundation/UIKit/ComboBox/ZQSimpleComboBoxCreater.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/UIKit/Scene/ZQSceneRegistry.h"
#include "Foundation/UIKit/Table/ZQTableViewScrolling.h"
#include "PreferenceTestSupport.h"

using zq::platform::DefaultsValue;

namespace {

// The whole process keeps its settings in a private folder: cells save folder bookmarks in the
// standard store, from a queue of their own, and that store must never be the user's.
class PrivateFolders : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<PreferenceTempDir>();
    folders_ = std::make_unique<ScopedUserFolders>(*dir_);
    zq::platform::UserDefaults::standard();  // its file is fixed now, inside the private folder
  }
  void TearDown() override {
    folders_.reset();
    dir_.reset();
  }

 private:
  std::unique_ptr<PreferenceTempDir> dir_;
  std::unique_ptr<ScopedUserFolders> folders_;
};
[[maybe_unused]] auto* const kPrivateFolders = ::testing::AddGlobalTestEnvironment(new PrivateFolders);

const std::map<std::string, std::string> kCellClassOfType = {
    {"check", "ZQPreferenceCheckSectionCell"},   {"select", "ZQPreferenceSelectSectionCell"},
    {"file", "ZQPreferenceFileSectionCell"},     {"button", "ZQPreferenceButtonSectionCell"},
    {"info", "ZQPreferenceInfoSectionCell"},     {"slider", "ZQPreferenceSliderSectionCell"},
    {"colorwell", "ZQPreferenceColorSectionCell"}, {"combobox", "ZQPreferenceComboBoxSectionCell"},
    {"custom", "ZQPreferenceCustomSectionCell"},
};

// Hears every change of its key and, when told to, refuses writes through the store.
class KeyObserver : public ZQPreferenceObserverProtocol {
 public:
  std::optional<bool> valueShouldChanged(const DefaultsValue&, const std::string&) override { return !veto; }
  void valueDidChange(const DefaultsValue& value, const std::string&) override { told.push_back(value); }
  bool veto = false;
  std::vector<DefaultsValue> told;
};

std::shared_ptr<ZQPreferenceViewData> row(const std::string& json) {
  auto data = ZQPreferenceData::decode(R"({"items":[{"infos":[{"views":[)" + json + "]}]}]}");
  EXPECT_TRUE(data) << json;
  return data ? data->items->at(0)->infos->at(0)->views->at(0) : nullptr;
}

template <class Cell>
std::unique_ptr<Cell> made(const std::string& json) {
  auto r = row(json);
  std::unique_ptr<Cell> cell(dynamic_cast<Cell*>(ZQPreferenceViewHelper::cellClass(r ? r->type : std::nullopt)));
  EXPECT_TRUE(cell) << json;
  if (cell) cell->setup(r);
  return cell;
}

class PreferenceWindowTest : public PreferenceStoreTest {
 protected:
  std::shared_ptr<KeyObserver> observe(const std::string& key) {
    auto observer = std::make_shared<KeyObserver>();
    ZQPreference::addObserver(observer, key);
    observers.push_back(observer);
    return observer;
  }
  std::vector<std::shared_ptr<KeyObserver>> observers;
};

}  // namespace

TEST_F(PreferenceWindowTest, EveryRowOfTheShippedDescriptionBecomesACellOfItsKindInOrder) {
  for (const bool chinese : {true, false}) {
    SCOPED_TRACE(chinese ? "zh-Hans" : "en");
    ZQPreferenceFilterContext context;
    context.preferredLanguages = {chinese ? "zh-Hans-CN" : "en-US"};
    context.reviewEnabled = true;
    const auto data = ZQPreferenceParser::parse(shippedResource("PreferenceData.json"), context);
    ASSERT_TRUE(data && data->items && !data->items->empty());
    bool sawChineseOnlyRow = false;
    for (const auto& tab : *data->items) {
      SCOPED_TRACE(tab->name.value_or("?"));
      ZQPreferencePageView page;
      page.setData(tab);
      if (tab->customContentViewClass) {
        EXPECT_TRUE(page.sections().empty());
        EXPECT_TRUE(qobject_cast<ZQPreferenceShortcutView*>(page.customContentView()));
        continue;
      }
      ASSERT_EQ(page.sections().size(), tab->infos->size());
      EXPECT_EQ(page.separatorCount(), static_cast<int>(tab->infos->size()) - 1);
      for (std::size_t s = 0; s < tab->infos->size(); ++s) {
        const auto& rows = *tab->infos->at(s)->views;
        std::vector<std::string> expected;
        for (const auto& r : rows) {
          if (r->type && kCellClassOfType.count(*r->type)) expected.push_back(kCellClassOfType.at(*r->type));
          if (r->zhOnly == "1") sawChineseOnlyRow = true;
        }
        std::vector<std::string> actual;
        for (auto* cell : page.sections()[s]->cells()) actual.push_back(cell->cellClassName());
        EXPECT_EQ(actual, expected) << "section " << s;
        EXPECT_EQ(actual.size(), rows.size()) << "every shipped row has a cell";
      }
    }
    EXPECT_EQ(sawChineseOnlyRow, chinese);
  }
}

TEST_F(PreferenceWindowTest, TheChineseOnlyRowIsACellOnlyUnderSimplifiedChinese) {
  for (const auto& [language, present] : std::vector<std::pair<std::string, bool>>{
           {"zh-Hans-CN", true}, {"zh-Hant-TW", false}, {"en-US", false}}) {
    SCOPED_TRACE(language);
    ZQPreferenceFilterContext context;
    context.preferredLanguages = {language};
    const auto data = ZQPreferenceParser::parse(shippedResource("PreferenceData.json"), context);
    ASSERT_TRUE(data);
    bool found = false;
    for (const auto& tab : *data->items) {
      ZQPreferencePageView page;
      page.setData(tab);
      for (auto* section : page.sections()) {
        for (auto* cell : section->cells()) {
          if (auto* check = dynamic_cast<ZQPreferenceCheckSectionCell*>(cell); check && check->prefKey() == "subtitleAutoSearch")
            found = true;
        }
      }
    }
    EXPECT_EQ(found, present);
  }
}

TEST_F(PreferenceWindowTest, PagesAreRebuiltFromTheTabAndUnknownRowsLeaveNoGap) {
  const auto data = ZQPreferenceData::decode(R"({"items":[
    {"name":"a","infos":[{"title":"one","views":[{"type":"check","key":"w.a"},{"type":"nonsense"},{"type":"check","key":"w.b"}]},
                         {"title":"two","views":[{"type":"button","key":"w.c","name":"x"}]},
                         {"title":"three","views":[{"type":"select","key":"w.d"}]}]},
    {"name":"b","customContentViewClass":"ZQPreferenceShortcutView","infos":[{"views":[{"type":"check","key":"w.e"}]}]},
    {"name":"c","customContentViewClass":"NoSuchView"},
    {"name":"d","infos":[]}]})");
  ASSERT_TRUE(data);
  ZQPreferencePageView page;
  page.resize(650, 600);
  page.setData(data->items->at(0));
  ASSERT_EQ(page.sections().size(), 3u);
  EXPECT_EQ(page.separatorCount(), 2);
  auto cells = page.sections()[0]->cells();
  ASSERT_EQ(cells.size(), 2u);
  page.show();
  QApplication::processEvents();
  EXPECT_EQ(cells[1]->geometry().top() - cells[0]->geometry().bottom() - 1, 10) << "10 between cells";
  EXPECT_EQ(page.sections()[0]->geometry().top(), 22);
  EXPECT_EQ(page.sections()[0]->info()->geometry().left() - page.sections()[0]->title()->geometry().left(), 100);
  EXPECT_LE(cells[0]->width(), 500);

  QPointer<QWidget> oldCell = cells[0];
  page.setData(data->items->at(1));
  EXPECT_FALSE(oldCell) << "nothing survives from the page before";
  EXPECT_TRUE(page.sections().empty()) << "a named view replaces the sections";
  ASSERT_TRUE(page.customContentView());
  QApplication::processEvents();
  EXPECT_EQ(page.customContentView()->geometry().topLeft(), QPoint(20, 20));

  page.setData(data->items->at(2));
  EXPECT_FALSE(page.customContentView());
  EXPECT_TRUE(page.sections().empty());
  page.setData(data->items->at(3));
  EXPECT_TRUE(page.sections().empty());
}

TEST_F(PreferenceWindowTest, CheckCellWritesThroughTheVetoAndFollowsTheStore) {
  store->registerDefaults({{"w.check", std::string("0")}});
  auto cell = made<ZQPreferenceCheckSectionCell>(
      R"({"type":"check","key":"w.check","name":"t","infoChild":{"desc":"d"}})");
  auto observer = observe("w.check");
  EXPECT_FALSE(cell->checkBtn()->isChecked());
  ASSERT_TRUE(cell->childInfo());
  EXPECT_EQ(cell->childInfo()->textStyle().color, QColor(0xb2, 0xb2, 0xb2));

  cell->checkBtn()->click();  // the box
  drainMainQueue();
  EXPECT_TRUE(store->boolForKey("w.check"));
  EXPECT_EQ(observer->told, std::vector<DefaultsValue>{true});
  cell->checkTitle()->click();  // the title beside a ticked box
  drainMainQueue();
  EXPECT_FALSE(store->boolForKey("w.check"));
  EXPECT_FALSE(cell->checkBtn()->isChecked());

  store->set("w.check", true);  // from elsewhere
  drainMainQueue();
  EXPECT_TRUE(cell->checkBtn()->isChecked());

  observer->veto = true;
  for (auto* control : std::vector<QAbstractButton*>{cell->checkBtn(), cell->checkTitle()}) {
    control->click();
    drainMainQueue();
    EXPECT_TRUE(store->boolForKey("w.check"));
    EXPECT_TRUE(cell->checkBtn()->isChecked()) << "a refused write shows the stored value again";
  }
}

TEST_F(PreferenceWindowTest, SelectCellShowsTheStoredOptionAndWritesTheChosenValue) {
  const std::string json =
      R"({"type":"select","key":"w.sel","selectChild":[{"name":"a","value":"5"},{"name":"b","value":"10"},)"
      R"({"name":"c","value":"10"},{"name":"d","value":"30"}]})";
  store->registerDefaults({{"w.sel", std::string("10")}});
  auto cell = made<ZQPreferenceSelectSectionCell>(json);
  auto observer = observe("w.sel");
  EXPECT_EQ(cell->popUpButton()->currentIndex(), 2) << "the registered default, the later of two equal values";

  cell->onItemClick(3);
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.sel"), "30");
  EXPECT_EQ(observer->told, std::vector<DefaultsValue>{std::string("30")});

  observer->veto = true;
  cell->popUpButton()->setCurrentIndex(0);
  cell->onItemClick(0);
  EXPECT_EQ(store->stringForKey("w.sel"), "30");
  EXPECT_EQ(cell->popUpButton()->currentIndex(), 3) << "a refused choice shows the stored option";

  store->set("w.sel", std::string("5"));  // shown when the page is built again
  drainMainQueue();
  EXPECT_EQ(made<ZQPreferenceSelectSectionCell>(json)->popUpButton()->currentIndex(), 0);
}

TEST_F(PreferenceWindowTest, FileCellShowsHomeShortenedPathsAndWritesFullOnes) {
  PreferenceTempDir homeDir;
  ScopedUserFolders folders(homeDir);
  store->registerDefaults({{"w.dir", folders.home + "/Pictures/Shots"}});
  auto cell = made<ZQPreferenceFileSectionCell>(R"({"type":"file","key":"w.dir","name":"t"})");
  auto observer = observe("w.dir");
  EXPECT_EQ(cell->filePath()->stringValue(), "~/Pictures/Shots");

  std::filesystem::create_directories(folders.home + "/Movies");
  std::filesystem::create_directories(homeDir / "elsewhere");
  cell->chooseFolder(QString::fromStdString(folders.home + "/Movies"));
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.dir"), folders.home + "/Movies") << "the full path is stored";
  EXPECT_EQ(cell->filePath()->stringValue(), "~/Movies");
  ASSERT_EQ(observer->told.size(), 1u);

  store->set("w.dir", std::string("/srv/media"));
  drainMainQueue();
  EXPECT_EQ(cell->filePath()->stringValue(), "/srv/media") << "outside the home folder: unchanged";

  observer->veto = true;
  cell->chooseFolder(QString::fromStdString((homeDir / "elsewhere").string()));
  EXPECT_EQ(cell->filePath()->stringValue(), "/srv/media");
  // Both folders' bookmarks are kept, the refused one too.
  EXPECT_TRUE(QTest::qWaitFor([] { return zq::platform::UserDefaults::standard().persistentValues().size() >= 2; }));

  // A short path needs no popover; a long one gets one.
  EXPECT_FALSE(cell->showPopover());
  store->set("w.dir", "/" + std::string(120, 'x'));
  drainMainQueue();
  cell->show();
  EXPECT_TRUE(cell->showPopover());
  ASSERT_TRUE(cell->popover());
  cell->closePopover();
  EXPECT_FALSE(cell->popover());
}

TEST_F(PreferenceWindowTest, ButtonCellCountsEveryPress) {
  for (const auto& [stored, next] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "1"}, {"0", "1"}, {"41", "42"}, {"", "1"}, {"x7", "1"}, {"9223372036854775807", "1"}}) {
    EXPECT_EQ(ZQPreferenceButtonSectionCell::nextCounter(stored), next) << stored.value_or("(none)");
  }
  store->registerDefaults({{"w.count", std::string("0")}});
  auto cell = made<ZQPreferenceButtonSectionCell>(R"({"type":"button","key":"w.count","name":"go"})");
  auto observer = observe("w.count");
  cell->button()->click();
  cell->button()->click();
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.count"), "2");
  EXPECT_EQ(observer->told, (std::vector<DefaultsValue>{std::string("1"), std::string("2")}));
}

TEST_F(PreferenceWindowTest, SliderCellStoresItsValueAndShowsItDividedByTheFactor) {
  const std::string json =
      R"({"type":"slider","key":"w.speed","defaultValue":"100","sliderChild":{"minValue":"50","maxValue":"200","multipleSize":"100"}})";
  store->set("w.speed", std::string("150"));
  auto cell = made<ZQPreferenceSliderSectionCell>(json);
  auto observer = observe("w.speed");
  EXPECT_EQ(cell->slider()->value(), 150);
  EXPECT_EQ(cell->number()->stringValue(), "1.5");

  cell->slider()->setValue(75);
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.speed"), "75");
  EXPECT_EQ(cell->number()->stringValue(), "0.75");
  EXPECT_EQ(observer->told, std::vector<DefaultsValue>{std::string("75")});

  observer->veto = true;
  cell->slider()->setValue(120);
  EXPECT_EQ(cell->slider()->value(), 75) << "a refused value puts the slider back";
  EXPECT_EQ(cell->number()->stringValue(), "0.75");

  store->set("w.speed", std::string("200"));
  drainMainQueue();
  EXPECT_EQ(made<ZQPreferenceSliderSectionCell>(json)->slider()->value(), 200);

  for (const auto& [value, text] : std::vector<std::pair<float, const char*>>{
           {2.0f, "2.0"}, {1.5f, "1.5"}, {0.05f, "0.05"}, {100.0f, "100.0"}}) {
    EXPECT_EQ(ZQPreferenceSliderSectionCell::valueText(value), text);
  }

  // Tick marks only: a value between ticks lands on the nearest one.
  auto ticks = made<ZQPreferenceSliderSectionCell>(
      R"({"type":"slider","key":"w.ticks","sliderChild":{"minValue":"0","maxValue":"100","numberOfTickMarks":"5","allowsTickMarkValuesOnly":"false"}})");
  ticks->slider()->setValue(60);
  EXPECT_EQ(ticks->slider()->value(), 50);
  EXPECT_EQ(store->stringForKey("w.ticks"), "50");
}

TEST_F(PreferenceWindowTest, ComboBoxCellFollowsTheStoreAndWritesAChoiceOnce) {
  store->set("w.size", std::string("24"));
  auto cell = made<ZQPreferenceComboBoxSectionCell>(
      R"({"type":"combobox","key":"w.size","comboBoxDataSourceClassName":"ZQPreferenceComboBoxFontSizeDataSource"})");
  auto observer = observe("w.size");
  ASSERT_EQ(cell->itemList().size(), 67u);
  EXPECT_EQ(cell->itemList().front(), "10");
  EXPECT_EQ(cell->itemList().back(), "76");
  auto* creater = cell->comboBoxCreater();
  EXPECT_EQ(creater->comboBox()->currentIndex(), 14);

  creater->selectionDidChange(14);  // the item already shown
  drainMainQueue();
  EXPECT_TRUE(observer->told.empty());
  creater->selectionDidChange(0);
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.size"), "10");
  EXPECT_EQ(observer->told, std::vector<DefaultsValue>{std::string("10")});

  store->set("w.size", std::string("30"));
  drainMainQueue();
  EXPECT_EQ(creater->comboBox()->currentIndex(), 20);

  observer->veto = true;
  creater->selectionDidChange(1);
  EXPECT_EQ(creater->comboBox()->currentIndex(), 20) << "a refused choice shows the stored item";
  EXPECT_EQ(creater->objectValueForItemAtIndex(1000), "");

  auto nameless = made<ZQPreferenceComboBoxSectionCell>(
      R"({"type":"combobox","key":"w.size","comboBoxDataSourceClassName":"NoSuchSource"})");
  EXPECT_TRUE(nameless->itemList().empty());
  EXPECT_EQ(nameless->comboBoxCreater()->comboBox()->placeholderText(), "30");
}

TEST_F(PreferenceWindowTest, FontFamiliesListRenamedFamiliesFirstAndSkipHiddenOnes) {
  const ZQPreferenceComboBoxFontNameDataSource source({{"Zeta", "Zeta"}, {".Hidden", ".Hidden"}, {"  ", "  "},
                                                       {"Alpha", "Alpha"}, {"Song", "宋体"}, {"Hei", "黑体"}});
  EXPECT_EQ(source.itemList(), (std::vector<QString>{"宋体", "黑体", "Alpha", "Zeta"}));
  EXPECT_FALSE(ZQPreferenceComboBoxFontNameDataSource().itemList().empty()) << "the machine's own families";
}

TEST_F(PreferenceWindowTest, ColorCellReadsAndWritesEightDigitColours) {
  store->set("w.color", std::string("#80FF0000"));
  auto cell = made<ZQPreferenceColorSectionCell>(R"({"type":"colorwell","key":"w.color","name":"c"})");
  auto observer = observe("w.color");
  EXPECT_EQ(cell->colorWell()->color(), QColor(255, 0, 0, 128));

  cell->colorWell()->takeColorFromPanel(QColor(255, 0, 0));
  drainMainQueue();
  EXPECT_EQ(store->stringForKey("w.color"), "#FFFF0000");
  EXPECT_EQ(observer->told, std::vector<DefaultsValue>{std::string("#FFFF0000")});

  for (const auto& [stored, shown] : std::vector<std::pair<std::string, QColor>>{
           {"FF0000", QColor(255, 0, 0)}, {"#FFF", QColor(Qt::white)}, {"#GG000000", QColor(Qt::white)}}) {
    store->set("w.color", stored);
    drainMainQueue();
    EXPECT_EQ(cell->colorWell()->color(), shown) << stored;
  }

  observer->veto = true;
  store->set("w.color", std::string("#FF00FF00"));
  drainMainQueue();
  cell->colorWell()->takeColorFromPanel(QColor(0, 0, 255));
  EXPECT_EQ(cell->colorWell()->color(), QColor(0, 255, 0)) << "a refused colour gives way to the stored one";
}

TEST_F(PreferenceWindowTest, ColorWellsDarkenWhilePressedAndLayOutTheIndicatedForm) {
  ZQColorWell well;
  well.setColor(QColor(200, 100, 50, 255));
  well.resize(40, 18);
  well.show();
  QTest::mousePress(&well, Qt::LeftButton);
  EXPECT_TRUE(well.isMouseDown());
  EXPECT_EQ(well.shownColor(), QColor(160, 80, 40));
  QTest::mouseRelease(&well, Qt::LeftButton);
  EXPECT_FALSE(well.isMouseDown());
  EXPECT_TRUE(well.isActive()) << "the panel opens on release and edits this well";
  ZQColorWell::sharedPanel()->hide();

  const QSize size(51, 17);
  EXPECT_EQ(ZQIndicatedColorWell::indicateFrame(size), QRect(0, 0, 17, 17));
  EXPECT_EQ(ZQIndicatedColorWell::lineFrame(size), QRect(17, 1, 1, 15));
  EXPECT_EQ(ZQIndicatedColorWell::colorWellFrame(size), QRect(18, 1, 32, 15));
}

TEST_F(PreferenceWindowTest, InfoCellHoldsChildRowsOrItsDescription) {
  store->registerDefaults({{"w.child", true}});
  auto grouped = made<ZQPreferenceInfoSectionCell>(
      R"({"type":"info","name":"n","textColor":"#1C86EE","infoChild":{"desc":"hidden"},"child":[)"
      R"({"type":"check","key":"w.child"},{"type":"nonsense"},{"type":"select","key":"w.s"},{"type":"check","key":"w.c2"}]})");
  EXPECT_EQ(grouped->title()->textStyle().color, QColor(0x1C, 0x86, 0xEE));
  ASSERT_TRUE(grouped->childBg());
  std::vector<std::string> kinds;
  for (auto* cell : grouped->childCells()) kinds.push_back(cell->cellClassName());
  EXPECT_EQ(kinds, (std::vector<std::string>{"ZQPreferenceCheckSectionCell", "ZQPreferenceSelectSectionCell",
                                             "ZQPreferenceCheckSectionCell"}));
  auto* child = dynamic_cast<ZQPreferenceCheckSectionCell*>(grouped->childCells()[0]);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->checkBtn()->isChecked()) << "a child row reads its key like any row";
  child->checkBtn()->click();
  EXPECT_FALSE(store->boolForKey("w.child"));
  ASSERT_TRUE(grouped->childInfo());
  EXPECT_TRUE(grouped->childInfo()->isHidden()) << "with child rows the description is not shown";

  auto plain = made<ZQPreferenceInfoSectionCell>(R"({"type":"info","name":"n","infoChild":{"desc":"shown"}})");
  EXPECT_FALSE(plain->childBg());
  ASSERT_TRUE(plain->childInfo());
  EXPECT_FALSE(plain->childInfo()->isHidden());
}

TEST_F(PreferenceWindowTest, CustomCellHostsTheNamedViewOrNothing) {
  auto hosting = made<ZQPreferenceCustomSectionCell>(R"({"type":"custom","customContentViewClass":"ZQPreferenceShortcutView"})");
  EXPECT_TRUE(qobject_cast<ZQPreferenceShortcutView*>(hosting->hostedView()));
  for (const char* json : {R"({"type":"custom","customContentViewClass":"ZQPreferenceComboBoxFontSizeDataSource"})",
                           R"({"type":"custom"})"}) {
    EXPECT_FALSE(made<ZQPreferenceCustomSectionCell>(json)->hostedView()) << json;
  }
}

TEST_F(PreferenceWindowTest, TheTabListShowsTheSelectedTabsPageFromItsTop) {
  ZQPreferenceFilterContext context;
  context.reviewEnabled = true;
  ZQPreferenceView view;
  view.resize(ZQPreferenceView::kWidth, ZQPreferenceView::kHeight);
  view.reload(ZQPreferenceParser::parse(shippedResource("PreferenceData.json"), context));
  view.show();
  QApplication::processEvents();
  auto* tabs = view.tableItemView();
  ASSERT_GE(tabs->rowCount(), 3);
  EXPECT_EQ(view.pageView()->data(), tabs->data[0]);
  EXPECT_TRUE(tabs->cellAt(0)->isSelected());

  tabs->selectRow(1);
  QApplication::processEvents();
  EXPECT_EQ(view.pageView()->data(), tabs->data[1]);
  view.scrollView()->verticalScrollBar()->setValue(view.scrollView()->verticalScrollBar()->maximum());
  tabs->selectRow(2);
  QApplication::processEvents();
  EXPECT_EQ(view.pageView()->data(), tabs->data[2]);
  EXPECT_EQ(view.scrollView()->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(tabs->cellAt(0)->isSelected());
  EXPECT_TRUE(tabs->cellAt(2)->isSelected());

  // What the rows look like: a white title and icon on the selection bar, dark ones on the light list.
  const auto count = [](ZQPreferenceTabCell* cell, QWidget* part, bool (*wanted)(const QColor&)) {
    const QImage picture = cell->grab().toImage();
    int hits = 0;
    const QRect area = part->geometry().intersected(picture.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) hits += wanted(picture.pixelColor(x, y)) ? 1 : 0;
    return hits;
  };
  const auto white = [](const QColor& c) { return c.red() > 220 && c.green() > 220 && c.blue() > 220; };
  const auto dark = [](const QColor& c) { return c.lightness() < 110; };
  for (auto [row, selected] : {std::pair{2, true}, std::pair{0, false}}) {
    ZQPreferenceTabCell* cell = tabs->cellAt(row);
    ASSERT_TRUE(cell);
    EXPECT_GT(count(cell, cell->titleView(), selected ? white : dark), 0) << "title of row " << row;
    EXPECT_GT(count(cell, cell->iconView(), selected ? white : dark), 0) << "icon of row " << row;
  }

  ZQPreferenceView empty;
  empty.reload(nullptr);
  EXPECT_EQ(empty.tableItemView()->rowCount(), 0);
  EXPECT_FALSE(empty.pageView()->data());
}

TEST_F(PreferenceWindowTest, TheWindowIsFixedAboveOthersAndStartsOnItsFirstTab) {
  ZQPreferenceWindowController::registerScene();
  auto controller = ZQSceneRegistry::instantiate(ZQPreferenceWindowController::kSceneIdentifier);
  ASSERT_TRUE(controller);
  QWidget* window = controller->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->minimumSize(), QSize(850, 600));
  EXPECT_EQ(window->maximumSize(), QSize(850, 600));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  auto content = std::dynamic_pointer_cast<ZQPreferenceViewController>(controller->contentViewController());
  ASSERT_TRUE(content && content->preferenceView());
  auto* tabs = content->preferenceView()->tableItemView();
  ASSERT_GT(tabs->rowCount(), 0);
  EXPECT_EQ(content->preferenceView()->pageView()->data(), tabs->data[0]);
  window->close();
}

TEST_F(PreferenceWindowTest, ARowScrolledToTheCentreSitsInTheMiddleOfTheTable) {
  QTableWidget table(200, 1);
  table.resize(300, 220);
  table.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  for (int row = 0; row < table.rowCount(); ++row) table.setRowHeight(row, 20);
  table.show();
  QApplication::processEvents();
  const auto middleOf = [&](int row) { return table.visualRect(table.model()->index(row, 0)).center().y(); };
  const int centre = table.viewport()->height() / 2;

  bool done = false;
  ZQTableViewScrolling::scrollRowToCenter(&table, 50, false, [&] { done = true; });
  EXPECT_TRUE(done) << "without animation the completion runs at once";
  EXPECT_NEAR(middleOf(50), centre, 1);

  done = false;
  ZQTableViewScrolling::scrollRowToCenter(&table, 150, true, [&] { done = true; });
  EXPECT_FALSE(done) << "the animated scroll finishes later";
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }));
  EXPECT_NEAR(middleOf(150), centre, 1);

  done = false;
  ZQTableViewScrolling::scrollRowToCenter(&table, 500, false, [&] { done = true; });
  EXPECT_FALSE(done) << "a row the table does not have";
}

TEST_F(PreferenceWindowTest, CtrlCommaOpensThePreferenceWindowOnceFromAnyWidget) {
  int opened = 0;
  ZQPreferenceKeyBridge bridge([&] { ++opened; });
  qApp->installEventFilter(&bridge);
  QWidget somewhere;
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    QApplication::sendEvent(&somewhere, &override);
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&somewhere, &event);
    return override.isAccepted();
  };
  EXPECT_TRUE(press(Qt::Key_Comma, Qt::ControlModifier)) << "claimed before any shortcut can take it";
  EXPECT_EQ(opened, 1);
  for (const auto& [key, modifiers] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
           {Qt::Key_Comma, Qt::NoModifier}, {Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier},
           {Qt::Key_Period, Qt::ControlModifier}}) {
    press(key, modifiers);
  }
  EXPECT_EQ(opened, 1) << "other combinations are left alone";
  qApp->removeEventFilter(&bridge);
}

// The playlist panel and its rows offscreen, on the real bus and defaults: styles and their
// store, the playing row, double click, trash with the box's confirmation, folders, thumbnails.
#include <gtest/gtest.h>

#include <QTest>
#include <QtMath>
#include <algorithm>

#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerFolderPlayListHeaderViewCell.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCardCell.h"
#include "Business/Player/Boxes/PlayList/View/ViewCell/ZQPlayerPlayListViewCell.h"
#include "Business/Player/PlayList/Model/ZQPlayerPlayListManager.h"
#include "Business/Player/tests/PlayerTestSupport.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Foundation/UIKit/ImageView/ZQImageView.h"
#include "Foundation/UIKit/Label/ZQLabel.h"
#include "Foundation/Util/Extensions/ColorExtension.h"
#include "PlayListTestSupport.h"
#include "zqtest/TempDir.h"
#include "Foundation/UIKit/Style/ZQUIKitStyle.h"

namespace {
// The text a key shows in the current language (the key itself when no table has it).
[[maybe_unused]] std::string shown(const char* key) { return ZQUIKitStyle::localized(key, key).toStdString(); }
}  // namespace


namespace {

using Names = std::vector<std::string>;

auto defaultList() { return ZQPlayerPlayListManager::shared().defaultDataSource(); }

class PlayListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlaylistStore();
    ZQPreference::defaults().set("recordPlaybackTime", true);
  }
  // A window whose panel shows the given style, over media in two folders.
  std::unique_ptr<PlayListWindow> window(std::optional<std::string> style = std::nullopt) {
    if (style) {
      const std::string json = "\"" + *style + "\"";
      zq::platform::UserDefaults::standard().set(ZQPlayerPlayListView::kListStyleCacheKey,
                                                 zq::platform::DefaultsBytes(json.begin(), json.end()));
    }
    auto w = std::make_unique<PlayListWindow>();
    paths = makeFiles(dir.path() / "one", {"a.mp4", "b.mkv"});
    auto more = makeFiles(dir.path() / "two", {"c.mp4"});
    paths.insert(paths.end(), more.begin(), more.end());
    w->box->addMedia(paths);
    w->panel()->resize(300, 600);
    w->panel()->show();
    return w;
  }
  void playAndPrepare(PlayListWindow& w, const std::string& path) {
    w.facade->play(path, true);
    w.prepare();
  }
  zqtest::TempDir dir;
  std::vector<std::string> paths;
};

TEST_F(PlayListViewTest, TheStyleComesFromTheStoreAndTheButtonCyclesIt) {
  struct Case {
    std::optional<std::string> stored;
    ZQPlayListStyle style;
  };
  for (const auto& c : {Case{std::nullopt, ZQPlayListStyle::image}, Case{"0", ZQPlayListStyle::text},
                        Case{"2", ZQPlayListStyle::folder}, Case{"5", ZQPlayListStyle::image},
                        Case{"abc", ZQPlayListStyle::image}, Case{"", ZQPlayListStyle::image}}) {
    SCOPED_TRACE(c.stored.value_or("none"));
    resetPlaylistStore();
    auto w = window(c.stored);
    EXPECT_EQ(w->panel()->listStyle(), c.style);
  }
  resetPlaylistStore();
  auto w = window();
  EXPECT_TRUE(dynamic_cast<ZQPlayerPlayListViewCardCell*>(w->panel()->cellView(0)));
  w->panel()->styleButton()->click();
  EXPECT_EQ(w->panel()->listStyle(), ZQPlayListStyle::folder);
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListView::kListStyleCacheKey), "\"2\"");
  EXPECT_EQ(w->panel()->styleButton()->toolTip().toStdString(), shown("boxes.playlist.listStyle.folder.tip"));
  EXPECT_TRUE(dynamic_cast<ZQPlayerFolderPlayListHeaderViewCell*>(w->panel()->cellView(0)));
  w->panel()->styleButton()->click();
  EXPECT_EQ(storedJsonText(ZQPlayerPlayListView::kListStyleCacheKey), "\"0\"");
  EXPECT_TRUE(dynamic_cast<ZQPlayerPlayListViewCell*>(w->panel()->cellView(0)));
}

TEST_F(PlayListViewTest, ThePlayingTextRowIsMarkedAndSelected) {
  auto w = window("0");
  playAndPrepare(*w, paths[1]);
  ASSERT_EQ(w->panel()->tableView()->rowCount(), 3);
  auto* playing = dynamic_cast<ZQPlayerPlayListViewCell*>(w->panel()->cellView(1));
  auto* other = dynamic_cast<ZQPlayerPlayListViewCell*>(w->panel()->cellView(0));
  ASSERT_TRUE(playing && other);
  EXPECT_TRUE(playing->indexLabel()->isHidden());
  EXPECT_FALSE(playing->playingIcon()->isHidden());
  EXPECT_EQ(ColorExtension::hexString(playing->titleLabel()->textStyle().color), "#FF208EFF");
  EXPECT_EQ(ColorExtension::hexString(playing->playInfoLabel()->textStyle().color), "#FF208EFF");
  EXPECT_FALSE(other->indexLabel()->isHidden());
  EXPECT_EQ(other->indexLabel()->text(), "1");
  EXPECT_NEAR(other->titleLabel()->textStyle().color.alphaF(), 0.9, 0.01);
  EXPECT_TRUE(w->panel()->tableView()->selectionModel()->isRowSelected(1, QModelIndex()));
}

TEST_F(PlayListViewTest, RowsShowDurationsWithTheRemainderDropped) {
  struct Case {
    int64_t ms;
    std::string text;
  };
  auto w = window("0");
  for (const auto& c : {Case{3725000, "1:02:05"}, Case{59999, "00:59"}, Case{125000, "02:05"}}) {
    defaultList()->itemList()[0]->setDuration(c.ms);
    w->box->search("", false);
    auto* row = dynamic_cast<ZQPlayerPlayListViewCell*>(w->panel()->cellView(0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->playInfoLabel()->text(), QString::fromStdString(c.text));
  }
  EXPECT_EQ(ZQPlayerPlayListViewCardCell::durationAndKindText("/m/trip.mkv", 125000), "02:05 / mkv");
  EXPECT_EQ(ZQPlayerPlayListViewCardCell::durationAndKindText("/m/trip", 0), "00:00 / /m/trip");
}

TEST_F(PlayListViewTest, ADoubleClickPlaysTheRow) {
  auto w = window("0");
  QTableWidget* table = w->panel()->tableView();
  const QRect rowRect = table->visualRect(table->model()->index(2, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowRect.center());
  ASSERT_FALSE(w->played().empty());
  EXPECT_EQ(w->played().back(), paths[2]);
}

TEST_F(PlayListViewTest, TrashDeletesTheSelectionAfterConfirmation) {
  auto w = window("0");
  playAndPrepare(*w, paths[0]);
  QTableWidget* table = w->panel()->tableView();

  // Cancel leaves everything as it was.
  // The question says how many entries go: here the two selected.
  w->confirmAnswer = false;
  table->clearSelection();
  table->setSelectionMode(QAbstractItemView::MultiSelection);
  table->selectRow(1);
  table->selectRow(2);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  w->panel()->trashButton()->click();
  ASSERT_EQ(w->confirmations.size(), 1u);
  EXPECT_EQ(w->confirmations.front(), QString::fromStdString(shown("boxes.playlist.delete")).replace("%d", "2").toStdString());
  EXPECT_NE(w->confirmations.front().find('2'), std::string::npos) << w->confirmations.front();
  EXPECT_EQ(defaultList()->itemList().size(), 3u);

  // Another entry goes without stopping playback.
  w->confirmAnswer = true;
  table->selectRow(1);
  w->panel()->trashButton()->click();
  EXPECT_EQ(namesOf(defaultList()->itemList()), (Names{"a.mp4", "c.mp4"}));
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(std::count(w->engine->calls.begin(), w->engine->calls.end(), "stop:0"), 0);

  // The playing entry stops playback.
  table->clearSelection();
  table->selectRow(0);
  w->panel()->trashButton()->click();
  EXPECT_EQ(namesOf(defaultList()->itemList()), (Names{"c.mp4"}));
  EXPECT_EQ(std::count(w->engine->calls.begin(), w->engine->calls.end(), "stop:0"), 1);
  EXPECT_EQ(namesOf(storedDefaultList()), (Names{"c.mp4"}));

  // No selection asks to clear the whole list.
  table->clearSelection();
  w->panel()->trashButton()->click();
  EXPECT_EQ(w->confirmations.back(), shown("boxes.playlist.clear"));
  EXPECT_TRUE(defaultList()->itemList().empty());
  EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(PlayListViewTest, FoldersGroupTheEntriesAndRememberTheirState) {
  auto w = window("2");
  ZQPlayerPlayListView* panel = w->panel();
  ASSERT_EQ(panel->tableView()->rowCount(), 2);
  auto* one = dynamic_cast<ZQPlayerFolderPlayListHeaderViewCell*>(panel->cellView(0));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->titleLbl()->text(), "one");
  EXPECT_EQ(one->countLbl()->text(), "(2)");
  EXPECT_STREQ(one->expandedIconName(), "playlist_folder_fold");

  // A click on the header opens the folder; its rows count inside the folder.
  one->maskBtn()->click();
  ASSERT_EQ(panel->tableView()->rowCount(), 4);
  auto* header = dynamic_cast<ZQPlayerFolderPlayListHeaderViewCell*>(panel->cellView(0));
  ASSERT_TRUE(header);
  EXPECT_STREQ(header->expandedIconName(), "playlist_folder_expand");
  auto* second = dynamic_cast<ZQPlayerPlayListViewCell*>(panel->cellView(2));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->indexLabel()->text(), "2");
  auto* lone = dynamic_cast<ZQPlayerFolderPlayListHeaderViewCell*>(panel->cellView(3));
  ASSERT_TRUE(lone);
  // A double click on a header plays nothing.
  panel->tableView()->setCurrentCell(3, 0);
  panel->tableViewDoubleAction();
  EXPECT_TRUE(w->played().empty());
  // The picker follows the folder view while it shows.
  EXPECT_TRUE(w->box->currentDataSource()->isPlayingFolerList());

  // The opened folder stays open across a reload that rebuilds the groups collapsed; a collapsed
  // folder opens for the playing entry.
  w->box->search("", false);
  EXPECT_EQ(panel->tableView()->rowCount(), 4);
  dynamic_cast<ZQPlayerFolderPlayListHeaderViewCell*>(panel->cellView(0))->maskBtn()->click();
  EXPECT_EQ(panel->tableView()->rowCount(), 2);
  w->box->search("", false);
  EXPECT_EQ(panel->tableView()->rowCount(), 2);
  playAndPrepare(*w, paths[1]);
  EXPECT_EQ(panel->tableView()->rowCount(), 4);
  EXPECT_EQ(panel->folderExpandCache.at(QUrl::fromLocalFile(QString::fromStdString((dir.path() / "one").string() + "/")).toString().toStdString()),
            true);
}

TEST_F(PlayListViewTest, AClosedPanelAsksForNoThumbnailsAndAShownOneOnlyForItsVisibleRows) {
  // A folder of many media opened while the panel is closed: nothing of the folder is read for it.
  PlayListWindow w;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("clip" + std::to_string(100 + i) + ".mp4");
  const auto files = makeFiles(dir.path() / "many", names);
  w.box->addMedia(files);
  w.panel()->resize(300, 600);
  EXPECT_FALSE(w.panel()->isVisible());
  EXPECT_TRUE(w.engine->thumbnails.empty());
  EXPECT_EQ(w.panel()->tableView()->rowCount(), 40);

  w.panel()->show();
  ASSERT_FALSE(w.engine->thumbnails.empty()) << "the shown rows ask for their entries";
  EXPECT_EQ(w.engine->thumbnails.front(), files.front() + "@60000");
  EXPECT_LT(w.engine->thumbnails.size(), files.size()) << "rows out of sight wait until they are scrolled to";

  // Scrolling to the end asks for the last entries too.
  const size_t before = w.engine->thumbnails.size();
  w.panel()->tableView()->scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_GT(w.engine->thumbnails.size(), before);
  EXPECT_NE(std::find(w.engine->thumbnails.begin(), w.engine->thumbnails.end(), files.back() + "@60000"),
            w.engine->thumbnails.end());
}

TEST_F(PlayListViewTest, AThumbnailAnswerFillsTheCardAndIsStored) {
  auto w = window("1");
  auto* card = dynamic_cast<ZQPlayerPlayListViewCardCell*>(w->panel()->cellView(0));
  ASSERT_TRUE(card);
  EXPECT_NE(std::find(w->engine->thumbnails.begin(), w->engine->thumbnails.end(), paths[0] + "@60000"),
            w->engine->thumbnails.end());

  auto image = std::make_shared<Corvex::CXImage>();
  image->width = 4;
  image->height = 2;
  image->rgba.assign(4 * 2 * 4, 200);
  // An answer for another file changes nothing.
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
      w->window.id, [&](ZQPlayerEngineBoxEvent& l) { l.onPlaylistThumbnailResponse(paths[1] + "x", 1000, image); });
  EXPECT_FALSE(defaultList()->itemList()[0]->hasCoverImage());
  ZQDelegateManager::notify<ZQPlayerEngineBoxEvent>(
      w->window.id, [&](ZQPlayerEngineBoxEvent& l) { l.onPlaylistThumbnailResponse(paths[0], 125000, image); });

  const auto entry = defaultList()->itemList()[0];
  EXPECT_TRUE(entry->hasCoverImage());
  EXPECT_EQ(entry->duration(), 125000);
  EXPECT_EQ(card->coverImageView()->image().size(), QSize(4, 2));
  EXPECT_EQ(card->durationLabel()->text(), "02:05 / mp4");
  const auto stored = storedDefaultList();
  EXPECT_EQ(stored[0]->duration(), 125000);
  EXPECT_TRUE(stored[0]->hasCoverImage());

  // The playing card starts its title with the mark and two spaces.
  playAndPrepare(*w, paths[0]);
  auto* playing = dynamic_cast<ZQPlayerPlayListViewCardCell*>(w->panel()->cellView(0));
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->titleLabel()->text(), "  a.mp4");
  EXPECT_FALSE(playing->playingMark()->isHidden());
  // No letter of the name lies under the mark.
  ZQLabel* title = playing->titleLabel();
  QImage drawn(title->size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  title->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  const QRect mark = playing->playingMark()->geometry();
  ASSERT_EQ(title->parentWidget(), playing->playingMark()->parentWidget());
  bool underMark = false, beside = false;
  for (int y = 0; y < std::min(drawn.height(), mark.bottom() + 1); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qAlpha(drawn.pixel(x, y)) > 0) (x <= mark.right() - title->x() ? underMark : beside) = true;
  EXPECT_FALSE(underMark);
  EXPECT_TRUE(beside);
}

// A name too long for one line shows on two, its ending on the second; a short one takes one line.
TEST_F(PlayListViewTest, ACardShowsALongNameOnTwoLines) {
  ZQPlayerPlayListViewCardCell card(nullptr);
  card.resize(330, 100);
  for (const bool playing : {false, true}) {
    SCOPED_TRACE(playing);
    const std::string longName = "a holiday at the lake with the whole family.mp4";
    card.update(std::make_shared<ZQPlayerPlayListItem>(QUrl::fromLocalFile(QString::fromStdString("/m/" + longName)), longName),
                playing);
    ZQLabel* title = card.titleLabel();
    const ZQTextLines lines = ZQTextLayout::layout(title->stringValue(), title->textStyle(), title->width());
    ASSERT_EQ(lines.lines.size(), 2);
    EXPECT_GE(title->height(), qFloor(2 * ZQTextLayout::lineHeight(title->textStyle().font)));
    EXPECT_TRUE(lines.lines[1].endsWith(".mp4")) << lines.lines[1].toStdString();
    EXPECT_EQ(lines.lines[0].startsWith("  "), playing);

    card.update(std::make_shared<ZQPlayerPlayListItem>(QUrl::fromLocalFile("/m/a.mp4"), "a.mp4"), playing);
    EXPECT_LT(card.titleLabel()->height(), qFloor(2 * ZQTextLayout::lineHeight(title->textStyle().font)));
  }
}

}  // namespace

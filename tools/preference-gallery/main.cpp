// preference-gallery: the preference window's content on every one of its tabs, as the shipped
// page description builds it, rendered into one PNG (two tabs a row, each with its name). The
// settings shown are the launch defaults, in a private folder that is removed afterwards.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Business/Preference/Model/ZQPreferenceParser.h"
#include "Business/Preference/Model/ZQPreferenceReview.h"
#include "Business/Preference/Module/ZQPreferenceDefaults.h"
#include "Business/Preference/Store/ZQPreference.h"
#include "Business/Preference/View/Support/ZQPreferenceViewSupport.h"
#include "Business/Preference/View/Window/ZQPreferenceView.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Resources/LocalizedStrings.h"

int main(int argc, char** argv) {
  // Launch defaults make folders under the home folder: a private one, never the user's.
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toUtf8();
  ::setenv("HOME", root.constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);

  QApplication app(argc, argv);
  const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preference-gallery.png");
  if (argc > 2) zq::platform::setPreferredLanguages({argv[2], "en"});

  auto store = std::make_unique<zq::platform::UserDefaults>((home.path() + "/defaults.json").toStdString());
  ZQPreference::useDefaults(store.get());
  zqSetupPreferenceDefaults(ZQPreferenceParser::parse());
  ZQPreferenceReview::setReviewEnabled(true);

  ZQPreferenceView view;
  view.resize(ZQPreferenceView::kWidth, ZQPreferenceView::kHeight);
  view.reload(ZQPreferenceParser::parse());
  view.show();
  QApplication::processEvents();

  const int tabs = view.tableItemView()->rowCount();
  if (tabs == 0) {
    std::fprintf(stderr, "preference-gallery: the page description has no tabs\n");
    return 1;
  }
  constexpr int kColumns = 2;
  constexpr int kCaption = 28;
  constexpr int kGap = 16;
  const QSize shot(ZQPreferenceView::kWidth, ZQPreferenceView::kHeight);
  const int rows = (tabs + kColumns - 1) / kColumns;
  QImage sheet(kGap + kColumns * (shot.width() + kGap), kGap + rows * (shot.height() + kCaption + kGap),
               QImage::Format_RGB32);
  sheet.fill(QColor(0x60, 0x60, 0x66));
  QPainter painter(&sheet);
  QFont captionFont = painter.font();
  captionFont.setPixelSize(15);
  captionFont.setBold(true);
  painter.setFont(captionFont);
  for (int tab = 0; tab < tabs; ++tab) {
    view.tableItemView()->selectRow(tab);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QImage picture = view.grab().toImage();
    const int x = kGap + (tab % kColumns) * (shot.width() + kGap);
    const int y = kGap + (tab / kColumns) * (shot.height() + kCaption + kGap);
    const auto& item = view.tableItemView()->data[static_cast<std::size_t>(tab)];
    painter.setPen(Qt::white);
    painter.drawText(QRect(x, y, shot.width(), kCaption), Qt::AlignLeft | Qt::AlignVCenter,
                     ZQPreferenceViewSupport::localized(item->name));
    painter.drawImage(QPoint(x, y + kCaption), picture);
  }
  painter.end();
  ZQPreference::useDefaults(nullptr);
  if (!sheet.save(output)) {
    std::fprintf(stderr, "preference-gallery: cannot write %s\n", qPrintable(output));
    return 1;
  }
  std::printf("preference-gallery: %d tabs written to %s\n", tabs, qPrintable(output));
  return 0;
}

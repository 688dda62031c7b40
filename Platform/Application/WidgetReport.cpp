// The widget report: SIGUSR1 through a signal watch to the main loop, and one pass over the shown windows.
#include "Platform/Application/WidgetReport.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QTextStream>
#include <QWindow>

namespace zq::platform::detail {

namespace {

// One field of a tab-separated line.
QString field(QString text) {
  text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
  return text;
}

QString rect(const QRect& r) {
  return QStringLiteral("%1\t%2\t%3\t%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The text a widget shows and whether the screen shows less of it than there is.
struct Shown {
  QString text;
  bool cut = false;
};

Shown shownText(const QWidget* w) {
  Shown shown;
  const QMetaObject* meta = w->metaObject();
  if (meta->indexOfProperty("stringValue") >= 0) {
    shown.text = w->property("stringValue").toString();
    // Cut at its end, or wrapped onto more lines than its height shows.
    shown.cut = w->property("truncated").toBool() ||
                (!shown.text.isEmpty() && w->hasHeightForWidth() && w->heightForWidth(w->width()) > w->height() + 2);
  } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
    QString text = label->text();
    if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
      QTextDocument document;
      document.setHtml(text);
      text = document.toPlainText();
    }
    // A label with a buddy shows its mnemonic underlined, not as an ampersand.
    if (label->buddy()) text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
    shown.text = text;
    const QRect inside = label->contentsRect();
    if (!text.isEmpty()) {
      if (label->wordWrap()) {
        shown.cut = label->heightForWidth(label->width()) > label->height() + 2;
      } else {
        shown.cut = widestLine(label->fontMetrics(), text) > inside.width() - std::max(0, label->indent());
      }
    }
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    shown.text = QString(button->text()).remove('&');
    if (!shown.text.isEmpty()) {
      if (qobject_cast<const QPushButton*>(w)) {
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        shown.cut = button->fontMetrics().horizontalAdvance(shown.text) + icon + margin > button->width();
      } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        shown.cut = button->sizeHint().width() > button->width() + 1;
      }
    }
  } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
    // With nothing chosen the box shows its placeholder.
    shown.text = combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    shown.cut = combo->fontMetrics().horizontalAdvance(shown.text) > field.width();
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
    shown.text = edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
  }
  return shown;
}

QString widgetFlags(const QWidget* w, const Shown& shown) {
  QString flags;
  if (w->hasFocus()) flags += 'f';
  if (w->window()->isActiveWindow()) flags += 'a';
  if (w->isEnabled()) flags += 'e';
  if (shown.cut) flags += 'c';
  if (!w->toolTip().isEmpty() || w->property("allowsExpansionToolTips").toBool() ||
      w->property("zqWholeTextOnHover").toBool())
    flags += 't';
  const QRegion visible = w->visibleRegion();
  if (visible.isEmpty()) flags += 'h';
  // Partly cut away by its parents or its window's edge, or partly covered by a sibling above it.
  else if (visible.boundingRect() != w->rect() || visible.rectCount() > 1 ||
           !w->window()->rect().contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())))
    flags += 'p';
  return flags.isEmpty() ? QStringLiteral("-") : flags;
}

QString windowFlags(const QWidget* w) {
  QString flags;
  const Qt::WindowFlags f = w->windowFlags();
  if (f & Qt::WindowStaysOnTopHint) flags += 't';
  if (w->isModal()) flags += 'm';
  if (f & Qt::FramelessWindowHint) flags += 'r';
  if ((f & Qt::WindowType_Mask) == Qt::Popup) flags += 'p';
  if ((f & Qt::WindowType_Mask) == Qt::Tool) flags += 'o';
  if (w->isActiveWindow()) flags += 'a';
  return flags.isEmpty() ? QStringLiteral("-") : flags;
}

void writeItems(QTextStream& out, const QString& window, const QAbstractItemView* view) {
  const QAbstractItemModel* model = view->model();
  if (!model) return;
  const QWidget* port = view->viewport();
  const QRect visible = port->rect();
  const int rows = std::min(model->rowCount(view->rootIndex()), 500);
  const int columns = std::min(model->columnCount(view->rootIndex()), 16);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model->index(row, column, view->rootIndex());
      const QRect place = view->visualRect(index).intersected(visible);
      if (place.isEmpty()) continue;
      out << "item\t" << window << '\t' << rect(QRect(port->mapToGlobal(place.topLeft()), place.size())) << '\t'
          << row << '\t' << column << '\t' << field(view->objectName()) << '\t'
          << field(index.data(Qt::DisplayRole).toString()) << '\n';
    }
  }
}

// About how wide a window manager draws the title: the application's font, bold.
int titleWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title);
}

// The entries of a menu or menu bar, as rows named by the menu's object name (or class).
template <typename Menu>
void writeActions(QTextStream& out, const QString& window, const Menu* menu) {
  const QString name = menu->objectName().isEmpty() ? QString(menu->metaObject()->className()) : menu->objectName();
  int row = 0;
  for (QAction* action : menu->actions()) {
    const QRect place = menu->actionGeometry(action);
    if (!action->isVisible() || action->isSeparator() || place.isEmpty()) continue;
    out << "item\t" << window << '\t' << rect(QRect(menu->mapToGlobal(place.topLeft()), place.size())) << '\t'
        << row++ << "\t0\t" << field(name) << '\t' << field(QString(action->text()).remove('&')) << '\n';
  }
}

}  // namespace

std::unique_ptr<WidgetReport> WidgetReport::fromEnvironment() {
  const QString path = qEnvironmentVariable("QUORVEL_WIDGET_REPORT");
  if (path.isEmpty()) return nullptr;
  return std::unique_ptr<WidgetReport>(new WidgetReport(path));
}

WidgetReport::WidgetReport(QString path) : path_(std::move(path)) {
  // A late request must not end a program that is quitting: once the report is gone the signal is ignored.
  watch_ = std::make_unique<SignalWatch>(std::vector<int>{SIGUSR1}, [this] { write(); }, SIG_IGN);
  // The first, empty report tells the test that the signal may now be sent.
  write();
}

void WidgetReport::write() {
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
  QTextStream out(&file);
  out << "report\t" << ++sequence_ << '\n';
  const QWidget* focus = QApplication::focusWidget();
  out << "focus\t" << (focus ? field(focus->metaObject()->className()) + '\t' + field(focus->objectName())
                             : QStringLiteral("-\t-"))
      << '\n';
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !top->internalWinId()) continue;
    const QString window = QString::number(top->internalWinId());
    QString parent = QStringLiteral("0");
    if (const QWindow* handle = top->windowHandle(); handle && handle->transientParent())
      parent = QString::number(handle->transientParent()->winId());
    out << "window\t" << window << '\t' << rect(top->geometry()) << '\t' << windowFlags(top) << '\t' << parent
        << '\t' << field(top->metaObject()->className()) << '\t' << field(top->objectName()) << '\t'
        << field(top->windowTitle()) << '\t' << titleWidth(top->windowTitle()) << '\n';
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (const QWidget* w : widgets) {
      if (!w->isVisible() || (w != top && w->isWindow())) continue;
      const Shown shown = shownText(w);
      const QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
      out << "widget\t" << window << '\t' << rect(place) << '\t' << widgetFlags(w, shown) << '\t'
          << field(w->metaObject()->className()) << '\t' << field(w->objectName()) << '\t'
          << field(w->accessibleName()) << '\t' << field(shown.text) << '\n';
      if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) writeItems(out, window, view);
      if (const auto* menu = qobject_cast<const QMenu*>(w)) writeActions(out, window, menu);
      if (const auto* bar = qobject_cast<const QMenuBar*>(w)) writeActions(out, window, bar);
    }
  }
  out.flush();
  file.commit();
}

}  // namespace zq::platform::detail

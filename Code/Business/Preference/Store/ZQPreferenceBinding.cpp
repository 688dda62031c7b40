// Controls bound to a preference key: they show the stored value (or its registered default),
// follow later changes and write the user's edits straight into the store, without the veto.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include "Business/Preference/Store/ZQPreference.h"

namespace {

void showStoredValue(QObject* control, const std::string& key) {
  auto& store = ZQPreference::defaults();
  const QSignalBlocker blocker(control);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setChecked(store.boolForKey(key));
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    slider->setValue(static_cast<int>(store.integerForKey(key)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(QString::fromStdString(store.stringForKey(key).value_or(std::string())));
  }
}

}  // namespace

void ZQPreference::bind(QObject* control, const std::string& key) {
  if (!control) return;
  showStoredValue(control, key);

  // Writes go to the store directly; its change news reaches the key's observers as usual.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setCheckable(true);
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [key](bool checked) { ZQPreference::defaults().set(key, checked); });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
    QObject::connect(slider, &QAbstractSlider::valueChanged, slider,
                     [key](int value) { ZQPreference::defaults().set(key, static_cast<std::int64_t>(value)); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [edit, key] { ZQPreference::defaults().set(key, edit->text().toStdString()); });
  } else {
    return;
  }

  // Follow writes made elsewhere; the control may be gone by the time news arrives.
  auto& store = ZQPreference::defaults();
  const QPointer<QObject> guarded(control);
  const std::uint64_t token = store.addObserver(key, [guarded, key](const std::string&) {
    if (guarded) showStoredValue(guarded.data(), key);
  });
  zq::platform::UserDefaults* bound = &store;
  QObject::connect(control, &QObject::destroyed, [bound, token] {
    // A store that was replaced meanwhile may be gone; only the current one is told.
    if (bound == &ZQPreference::defaults()) bound->removeObserver(token);
  });
}

#pragma once
// A desktop's side of the player's MPRIS object, on a bus connection of its own: calls the Player
// methods, reads properties and keeps every PropertiesChanged of the Player interface in order.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

class MprisPeer : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kBusName = "org.mpris.MediaPlayer2.QuorvelPlayerForMac";
  static constexpr const char* kPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRoot = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

  MprisPeer();
  ~MprisPeer() override;

  // The error name of the answer, empty when the call succeeded; the loop runs meanwhile.
  QString call(const QString& method, const QVariantList& arguments = {});
  // None when the read failed; containers come back as plain Qt values.
  QVariant property(const QString& interface, const QString& name);
  QString introspect();
  bool nameOwned();
  // Runs the loop until more than `count` changes arrived; false when none came.
  bool waitForChanges(size_t count);

  // The Player interface's PropertiesChanged, in arrival order.
  std::vector<QVariantMap> changes;

 private Q_SLOTS:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

 private:
  QDBusMessage send(const QString& interface, const QString& method, const QVariantList& arguments);

  QString name_;
  QDBusConnection connection_;
};

#pragma once
// The player on the session bus as an MPRIS 2 media player: the desktop's media keys arrive as
// Player method calls and become the commands of the remote command centre; the now-playing
// state is its PlaybackStatus, Metadata, Position and Rate. Where no session bus answers, everything stays inside the process.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zq::platform::detail {

class MprisPlayerAdaptor;

class MprisService : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
  static constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
  static constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

  // Puts the player on the bus once per process; from any thread (the bus is reached on a pool
  // thread and the service made on the main thread, so nothing happens before the application
  // object exists).
  static void start();
  // The published state or the set of served commands changed: the desktop is told what differs.
  static void stateChanged();
  static void commandsChanged();
  // The position jumped (a seek): the desktop hears Seeked with the new place.
  static void positionJumped();
  // "org.mpris.MediaPlayer2.QuorvelPlayerForMac", or its ".instance<pid>" form when another
  // process holds that name; empty while the player is not on the bus.
  static QString busName();

  // The Player interface's changeable properties as the desktop should now see them.
  static QVariantMap playerState();
  // What plays, in the bus's terms; a map without a track when nothing does.
  static QVariantMap metadata();
  // Where playback is, in microseconds.
  static qlonglong position();

 private:
  explicit MprisService(const QDBusConnection& bus, QObject* parent = nullptr);
  void announce();

  MprisPlayerAdaptor* player_ = nullptr;
  QDBusConnection connection_;
  QString busName_;
  QVariantMap announced_;
};

}  // namespace zq::platform::detail

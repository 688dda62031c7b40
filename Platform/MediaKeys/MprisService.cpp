// The MPRIS 2 bus object: registered at its path before the name is taken, so a desktop that
// reacts to the new name finds the object at once.
#include "Platform/MediaKeys/MprisService.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>
#include <QThreadPool>
#include <atomic>

#include "Platform/BundleInfo.h"
#include "Platform/MediaKeys/MprisAdaptors.h"
#include "Platform/MediaKeys/NowPlayingInfoCenter.h"
#include "Platform/MediaKeys/RemoteCommandCenter.h"

namespace zq::platform::detail {

namespace {

std::atomic<MprisService*> gService{nullptr};
// Set before the service is made: making it reads the centres, which start the service again.
std::atomic<bool> gStarted{false};

QString statusText(NowPlayingPlaybackState state) {
  switch (state) {
    case NowPlayingPlaybackState::playing:
      return QStringLiteral("Playing");
    case NowPlayingPlaybackState::paused:
    case NowPlayingPlaybackState::interrupted:
      return QStringLiteral("Paused");
    case NowPlayingPlaybackState::unknown:
    case NowPlayingPlaybackState::stopped:
      break;
  }
  return QStringLiteral("Stopped");  // the bus knows no "unknown"
}

RemoteCommandCenter& commands() { return RemoteCommandCenter::shared(); }

// Runs on the service's thread: at once when already there, else queued to it.
template <class F>
void onServiceThread(F&& block) {
  MprisService* service = gService.load();
  if (!service) return;
  if (QThread::currentThread() == service->thread()) {
    block(service);
  } else {
    QMetaObject::invokeMethod(service, [service, block] { block(service); }, Qt::QueuedConnection);
  }
}

}  // namespace

void MprisService::start() {
  if (gStarted.load()) return;
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (QThread::currentThread() != app->thread()) {
    QMetaObject::invokeMethod(app, [] { start(); }, Qt::QueuedConnection);
    return;
  }
  if (gStarted.exchange(true)) return;
  // The bus is reached off the main thread: where none runs, connecting first tries to start one, which
  // would hold up the window. The service itself is made back on the main thread.
  QThreadPool::globalInstance()->start([] {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (auto* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application,
          // Never deleted: the bus object lives as long as the process and its connection.
          [bus] { gService.store(new MprisService(bus)); }, Qt::QueuedConnection);
    }
  });
}

MprisService::MprisService(const QDBusConnection& bus, QObject* parent) : QObject(parent), connection_(bus) {
  announced_ = playerState();
  if (!connection_.isConnected()) {
    qWarning("media keys: no session bus (%s); the desktop's media keys will not reach the player",
             qPrintable(connection_.lastError().message()));
    return;
  }
  new MprisRootAdaptor(this);
  player_ = new MprisPlayerAdaptor(this);
  if (!connection_.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
    qWarning("media keys: cannot export %s on the session bus", kObjectPath);
    return;
  }
  const QString name = QStringLiteral("org.mpris.MediaPlayer2.") + QString::fromUtf8(kExecutableName);
  if (connection_.registerService(name)) {
    busName_ = name;
  } else {
    // The MPRIS form for a second player of the same kind.
    const QString instance = name + QStringLiteral(".instance") + QString::number(::getpid());
    if (connection_.registerService(instance)) {
      busName_ = instance;
    } else {
      qWarning("media keys: cannot take the bus name %s: %s", qPrintable(name),
               qPrintable(connection_.lastError().message()));
    }
  }
}

void MprisService::stateChanged() {
  onServiceThread([](MprisService* service) { service->announce(); });
}

void MprisService::commandsChanged() {
  onServiceThread([](MprisService* service) { service->announce(); });
}

void MprisService::positionJumped() {
  onServiceThread([](MprisService* service) {
    service->announce();
    if (service->player_ && !service->busName_.isEmpty()) emit service->player_->Seeked(position());
  });
}

QVariantMap MprisService::metadata() {
  const auto info = NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
  if (!info) {
    return {{QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
  }
  QVariantMap map{
      {QStringLiteral("mpris:trackid"),
       QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/quorvel/track/") + QString::number(info->serial)))},
      {QStringLiteral("xesam:title"), QString::fromStdString(info->title)},
  };
  if (!info->url.empty()) map.insert(QStringLiteral("xesam:url"), QString::fromStdString(info->url));
  if (info->durationMs > 0) map.insert(QStringLiteral("mpris:length"), qlonglong(info->durationMs) * 1000);
  return map;
}

qlonglong MprisService::position() { return qlonglong(NowPlayingInfoCenter::defaultCenter().elapsedTime()) * 1000; }

QString MprisService::busName() {
  MprisService* service = gService.load();
  return service ? service->busName_ : QString();
}

QVariantMap MprisService::playerState() {
  auto& center = commands();
  return {
      {QStringLiteral("PlaybackStatus"), statusText(NowPlayingInfoCenter::defaultCenter().playbackState())},
      {QStringLiteral("CanPlay"), center.playCommand().hasTargets() || center.togglePlayPauseCommand().hasTargets()},
      {QStringLiteral("CanPause"), center.pauseCommand().hasTargets() || center.togglePlayPauseCommand().hasTargets()},
      {QStringLiteral("CanGoNext"), center.nextTrackCommand().hasTargets()},
      {QStringLiteral("CanGoPrevious"), center.previousTrackCommand().hasTargets()},
      {QStringLiteral("Metadata"), metadata()},
      {QStringLiteral("Rate"), NowPlayingInfoCenter::defaultCenter().playbackRate()},
  };
}

void MprisService::announce() {
  const QVariantMap now = playerState();
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it) {
    if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  }
  announced_ = now;
  if (changed.isEmpty() || busName_.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
  connection_.send(signal);
}

QString MprisRootAdaptor::identity() const { return QString::fromUtf8(kExecutableName); }

QString MprisPlayerAdaptor::playbackStatus() const {
  return statusText(NowPlayingInfoCenter::defaultCenter().playbackState());
}

QVariantMap MprisPlayerAdaptor::metadata() const { return MprisService::metadata(); }
double MprisPlayerAdaptor::rate() const { return NowPlayingInfoCenter::defaultCenter().playbackRate(); }
qlonglong MprisPlayerAdaptor::position() const { return MprisService::position(); }

bool MprisPlayerAdaptor::canGoNext() const { return commands().nextTrackCommand().hasTargets(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return commands().previousTrackCommand().hasTargets(); }
bool MprisPlayerAdaptor::canPlay() const {
  return commands().playCommand().hasTargets() || commands().togglePlayPauseCommand().hasTargets();
}
bool MprisPlayerAdaptor::canPause() const {
  return commands().pauseCommand().hasTargets() || commands().togglePlayPauseCommand().hasTargets();
}

void MprisPlayerAdaptor::Next() { commands().nextTrackCommand().perform(); }
void MprisPlayerAdaptor::Previous() { commands().previousTrackCommand().perform(); }
void MprisPlayerAdaptor::Pause() { commands().pauseCommand().perform(); }
void MprisPlayerAdaptor::PlayPause() { commands().performTogglePlayPause(); }
void MprisPlayerAdaptor::Stop() { commands().stopCommand().perform(); }
void MprisPlayerAdaptor::Play() { commands().playCommand().perform(); }

}  // namespace zq::platform::detail

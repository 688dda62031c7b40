// The single-instance socket: a lock file serialises the check-then-listen of two launches
// starting at once; both ends check the peer is the same user.
#include "Platform/Application/SingleInstance.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include "Platform/BundleInfo.h"

namespace zq::platform::detail {

namespace {

constexpr int kConnectMs = 2000;
constexpr int kReplyMs = 10000;
constexpr qsizetype kMaxRequestBytes = 4 * 1024 * 1024;

bool peerIsSameUser(qintptr descriptor) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// Held while deciding who listens, so two launches at once cannot both take the socket.
class LaunchLock {
 public:
  explicit LaunchLock(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~LaunchLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }

 private:
  int fd_ = -1;
};

}  // namespace

SingleInstance::SingleInstance(QString socketPath) : path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() { close(); }

QString SingleInstance::defaultSocketPath() {
  const QString name = QString::fromUtf8(kBundleIdentifier) + "-" + QString::number(::getuid()) + ".sock";
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + "/" + name;
  const QString folder = privateFolderIn(QDir::tempPath());
  return folder.isEmpty() ? QString() : folder + "/" + name;
}

QString SingleInstance::privateFolderIn(const QString& base) {
  const QString folder = base + "/" + QString::fromUtf8(kBundleIdentifier) + "-" + QString::number(::getuid());
  const QByteArray path = QFile::encodeName(folder);
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("single instance: cannot make %s: %s", path.constData(), std::strerror(errno));
    return {};
  }
  // Opened without following a link, then judged by what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    qWarning("single instance: %s is not a folder of ours; running on our own", path.constData());
    return {};
  }
  struct stat status {};
  const bool statted = ::fstat(fd, &status) == 0;
  bool ours = statted && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
  // Our own folder with wider rights is narrowed; another user's is never used.
  if (ours && (status.st_mode & 077) != 0) ours = ::fchmod(fd, 0700) == 0;
  ::close(fd);
  if (!ours) {
    qWarning("single instance: %s belongs to another user or is open to others; running on our own",
             path.constData());
    return {};
  }
  return folder;
}

SingleInstance::Outcome SingleInstance::claimOrForward(const QStringList& files) {
  // No safe place for the socket: this launch runs on its own.
  if (path_.isEmpty()) return Outcome::primary;
  LaunchLock lock(path_ + ".lock");

  QLocalSocket socket;
  socket.connectToServer(path_);
  if (socket.waitForConnected(kConnectMs)) {
    if (!peerIsSameUser(socket.socketDescriptor())) {
      qWarning("single instance: %s belongs to another user; running on our own", qPrintable(path_));
      return Outcome::primary;
    }
    QJsonObject request;
    if (files.isEmpty()) {
      request["reopen"] = true;
    } else {
      request["open"] = QJsonArray::fromStringList(files);
    }
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
    QByteArray reply;
    while (!reply.contains('\n')) {
      if (!socket.waitForReadyRead(kReplyMs)) break;
      reply += socket.readAll();
    }
    if (reply.startsWith("ok\n")) return Outcome::forwarded;
    qWarning("single instance: the running instance did not answer");
    return Outcome::forwardFailed;
  }

  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Nobody answered, so a socket file left there is stale.
  QLocalServer::removeServer(path_);
  if (!server_->listen(path_)) {
    qWarning("single instance: cannot listen on %s: %s", qPrintable(path_), qPrintable(server_->errorString()));
    server_.reset();
    return Outcome::primary;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
  return Outcome::primary;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(socket->socketDescriptor())) {
      socket->abort();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype end = buffer->indexOf('\n');
      if (end < 0) {
        if (buffer->size() > kMaxRequestBytes) socket->abort();
        return;
      }
      const QJsonObject request = QJsonDocument::fromJson(buffer->left(end)).object();
      buffer->clear();
      socket->write("ok\n");
      socket->flush();
      socket->disconnectFromServer();
      if (request.contains("open")) {
        QStringList files;
        for (const auto& item : request.value("open").toArray()) {
          if (item.isString()) files << item.toString();
        }
        if (!files.isEmpty() && onOpenFiles) onOpenFiles(files);
      } else if (request.value("reopen").toBool() && onReopen) {
        onReopen();
      }
    });
  }
}

void SingleInstance::close() {
  if (server_) server_->close();  // also removes the socket file
  server_.reset();
}

}  // namespace zq::platform::detail

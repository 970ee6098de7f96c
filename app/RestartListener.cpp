// The restart request socket.
#include "app/RestartListener.h"

#include "app/PrivateFolder.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace {

// A request is one short line; a peer that sends more is not a restart request.
constexpr qint64 kMaxRequest = 16;

// abort drops the connection at once without flushing, and deleteLater defers the deletion so a
// socket whose own signal is being handled is not destroyed under it; the QPointer entries in
// sockets_ turn null once it is gone.
void HangUp(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

// Only the path is fixed here; nothing listens until Listen.
RestartListener::RestartListener(
    const QString& folder, HWND frame, RestartLimits limits, QObject* parent)
    : QObject(parent)
    , path_(folder + QLatin1Char('/') + QLatin1String(kSocketName))
    , frame_(frame)
    , limits_(limits)
{ }

RestartListener::~RestartListener() = default;

bool RestartListener::Listen()
{
    const std::filesystem::path path = QFile::encodeName(path_).constData();
    // The folder check and the clearing both run before the server exists, so a failed check
    // leaves server_ null and no socket is made.
    if (!shell::IsPrivateFolder(path.parent_path(), ::geteuid()) || !shell::ClearEntry(path))
        return false;
    server_ = new QLocalServer(this);
    // UserAccessOption limits the socket file to the user's own access.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] { OnConnection(); });
    return true;
}

void RestartListener::OnConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Entries whose socket was already deleted (null QPointer) or has disconnected are dropped
        // first, so they do not count against the limit.
        std::erase_if(sockets_, [](const QPointer<QLocalSocket>& s) {
            return !s || s->state() == QLocalSocket::UnconnectedState;
        });
        // Every connection holds a descriptor until it closes; once the limit is reached the
        // oldest one, the likeliest to be idle, makes room.
        const auto most = static_cast<std::size_t>(std::max(limits_.connections, 1));
        // The limit is at least 1, so a zero or negative setting still serves one client. With the
        // default 8 and eight live entries, the oldest is hung up before the ninth is added.
        while (sockets_.size() >= most) {
            HangUp(sockets_.front());
            sockets_.pop_front();
        }
        sockets_.emplace_back(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // As a child of the socket, the timer goes with it. A client that has not finished its
        // request within limits_.idle (2000 ms by default) is hung up.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { HangUp(socket); });
        idle->start(limits_.idle);
        // Bytes that arrived before readyRead was connected raise no new signal, so they are read
        // now.
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void RestartListener::OnReadable(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > kMaxRequest) {
        HangUp(socket);
        return;
    }
    // Waits while neither a full line nor the 7 bytes of "restart" have arrived. "rest" waits for
    // more; "restart" without a newline is read.
    if (!socket->canReadLine() && socket->bytesAvailable() < qint64(sizeof("restart") - 1))
        return;
    // trimmed drops the newline and surrounding blanks, so "restart\n" matches.
    const QByteArray request = socket->readAll().trimmed();
    if (request == kRequest)
        PostMessage(frame_, WM_CAMERA_RESTART, 0, 0);
    // Any complete request, matched or not, ends the connection; disconnected then deletes the
    // socket.
    socket->disconnectFromServer();
}

// The restart request socket.
#include "app/RestartListener.h"

#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

// A request is one short line; a peer that sends more is not a restart request.
constexpr qint64 kMaxRequest = 16;

} // namespace

RestartListener::RestartListener(const QString& folder, HWND frame, QObject* parent)
    : QObject(parent)
    , path_(folder + QLatin1Char('/') + QLatin1String(kSocketName))
    , frame_(frame)
{ }

RestartListener::~RestartListener() = default;

bool RestartListener::Listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] { OnConnection(); });
    return true;
}

void RestartListener::OnConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        if (socket->bytesAvailable() > 0)
            OnReadable(socket);
    }
}

void RestartListener::OnReadable(QLocalSocket* socket)
{
    if (socket->bytesAvailable() > kMaxRequest) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine() && socket->bytesAvailable() < qint64(sizeof("restart") - 1))
        return;
    const QByteArray request = socket->readAll().trimmed();
    if (request == kRequest)
        PostMessage(frame_, WM_CAMERA_RESTART, 0, 0);
    socket->disconnectFromServer();
}

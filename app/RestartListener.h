// Takes the camera restart request from outside the program: a local socket in the user's
// private runtime folder (reachable by the same user only) on which a client writes
// "restart". Each such request becomes WM_CAMERA_RESTART to the main frame; anything else is
// ignored. A client that connects and says nothing is hung up on after a while, and only a
// few are served at once (a newer one pushes the oldest out), so clients that stay connected
// cannot use up the program's descriptors.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>

class QLocalServer;
class QLocalSocket;

// How many clients the socket serves at once, and how long one may stay without having
// sent its request.
struct RestartLimits
{
    int connections = 8;
    std::chrono::milliseconds idle {2000};
};

class RestartListener : public QObject
{
public:
    static constexpr const char* kSocketName = "Quillmoor.restart";
    static constexpr const char* kRequest = "restart";

    RestartListener(
        const QString& folder, HWND frame, RestartLimits limits = {}, QObject* parent = nullptr);
    ~RestartListener() override;

    // Only the one instance (holding the instance lock) may listen: whatever lies at the
    // socket's name (a socket left by a process that died, anything else) is replaced. False
    // when the folder is not private to the user or the socket cannot be made.
    bool Listen();
    QString SocketPath() const { return path_; }

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QString path_;
    HWND frame_;
    RestartLimits limits_;
    QLocalServer* server_ = nullptr;
    // Connections being served, oldest first.
    std::deque<QPointer<QLocalSocket>> sockets_;
};

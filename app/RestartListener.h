// Takes the camera restart request from outside the program: a local socket in the user's
// runtime folder (reachable by the same user only) on which a client writes "restart".
// Each such request becomes WM_CAMERA_RESTART to the main frame; anything else is ignored.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class RestartListener : public QObject
{
public:
    static constexpr const char* kSocketName = "Quillmoor.restart";
    static constexpr const char* kRequest = "restart";

    RestartListener(const QString& folder, HWND frame, QObject* parent = nullptr);
    ~RestartListener() override;

    // Only the one instance (holding the instance lock) may listen: a socket left by a
    // process that died is replaced.
    bool Listen();
    QString SocketPath() const { return path_; }

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QString path_;
    HWND frame_;
    QLocalServer* server_ = nullptr;
};

#include "platform/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <memory>
#include <windows.h>

// After windows.h, which they build on.
#include <sddl.h>

namespace {

// The user's security identifier ("S-1-5-21-…"): unlike the user's name it
// is the same whatever the environment says, and no two users share it, also
// across domains. Empty if the system would not tell.
QString userSid() {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0)
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<char[]>(size);
    QString sid;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size) != 0) {
        LPWSTR text = nullptr;
        if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text) != 0) {
            sid = QString::fromWCharArray(text);
            ::LocalFree(text);
        }
    }
    ::CloseHandle(token);
    return sid;
}

} // namespace

QString instanceSocketName(const QString& folder, const QString& name) {
    const QByteArray where =
        QCryptographicHash::hash(QDir::cleanPath(folder).toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    // A pipe's name is seen by every session on the machine: the user's
    // identity in it keeps another user's copy from meeting this one.
    static const QString user = [] {
        const QString sid = userSid();
        return sid.isEmpty() ? qEnvironmentVariable("USERNAME") : sid;
    }();
    return name + QLatin1Char('-') + user + QLatin1Char('-') + QString::fromLatin1(where);
}

// A pipe goes with the last handle to it: a dead holder leaves nothing.
bool clearStaleInstanceSocket(const QString&) {
    return true;
}

void keepToThisUser(QLocalServer& server) {
    server.setSocketOptions(QLocalServer::UserAccessOption);
}

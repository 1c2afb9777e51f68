#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Runs `work` in a forked copy of the test process and returns what it
// returned, or nullopt when the child could not be set up or died. The child
// may change what the test process must not: its mount table, its user.
struct ChildSetup {
    // A small tmpfs of this many kilobytes mounted over `mountPoint`, visible to
    // the child only (a private mount namespace; needs root or user namespaces).
    QString mountPoint;
    int mountKiB = 0;
    // Runs `work` as this user and group (root only; ignored for other users,
    // who are not root to begin with).
    std::optional<unsigned> uid;
};

std::optional<QByteArray> runInChild(const ChildSetup& setup, const std::function<QByteArray()>& work);

// The user a test drops to when it needs permissions to count: "nobody".
constexpr unsigned kNobody = 65534;
bool runningAsRoot();

#pragma once

// The publisher's tool, run as the publisher runs it, in a folder of the test's.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace update_test {

struct ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun tool(const QStringList& args, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(VELKOR_SIGN_TOOL), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace update_test

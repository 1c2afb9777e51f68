#pragma once

#include "UpdateFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace updater_test {

inline const QString kProgram = "Velkor";
// The copy of the old program is named as programs are where the tests run:
// "Velkor_V9" on Linux, "Velkor_V9.exe" on Windows, as this test program is.
inline QString copyName() {
    const QString suffix = QFileInfo(QCoreApplication::applicationFilePath()).suffix();
    return QStringLiteral("Velkor_V9") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}
inline const QString kRejected = QStringLiteral("Ошибка контрольной суммы файла обновления!");

inline QByteArray newProgram() {
    return update_test::signedProgram("#!/bin/sh\nexit 0\n", 10);
}

// ---- what may stand where the download goes ----

enum class InTheWay { EmptyFolder, FolderWithAFile, LinkToAFolder, Fifo };

struct InTheWayCase {
    const char* name;
    InTheWay what;
    bool staysAfter; // somebody else's, so the attempt leaves it
    // Puts it at `version`; `elsewhere` is free for what a link may point to.
    std::function<void(const QString& version, const QString& elsewhere)> make;
};

class DownloadInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

} // namespace updater_test

#pragma once

#include "UpdateFixture.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace updater_test {

inline const QString kProgram = "Velkor";
inline const QString kCopy = "Velkor_V9";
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

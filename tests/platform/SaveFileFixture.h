#pragma once

#include "support/FileBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace save_file_test {

inline QStringList workFiles(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".saving"));
}

// ---- files a person chose ----

// The largest file the reads of these tests take.
constexpr qint64 kChosenLimit = 1024;

struct ChosenCase {
    const char* name;
    // Puts the thing to be read at `path`, or names another path in its
    // place, and sets what a read must give.
    std::function<void(QString& path, QByteArray& expected)> make;
    bool read;
};

class ChosenFile : public ::testing::TestWithParam<ChosenCase> {};

} // namespace save_file_test

#pragma once

#include "platform/ActionLog.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace stamps_log_test {

inline QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The action log in a folder of its own, its clock at a fixed moment.
class ActionLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_clock.setNow(at(2012, 3, 25, 9, 5, 7));
    }
    QByteArray fileBytes() const {
        QFile f(m_log.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll();
    }
    bool fileExists() const { return QFileInfo::exists(m_log.filePath()); }

    QTemporaryDir m_dir;
    ManualClock m_clock;
    ActionLog m_log{m_dir.path(), m_clock};
};

} // namespace stamps_log_test

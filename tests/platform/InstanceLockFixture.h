#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace instance_lock_test {

inline const QString kName = "Velkor_test_atom";

// The lock and its socket in a folder of the test's own.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

} // namespace instance_lock_test

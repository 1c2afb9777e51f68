// The autostart entry on Windows: the "Velkor" value of a Run key, holding the
// program's native path in quotes. The tests use a key of their own under the
// user's Software key and never the user's real Run key.
#include "desktop/Autostart.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

const QString kTestsKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Velkor tests");

class AutostartWindows : public ::testing::Test {
protected:
    void TearDown() override { QSettings(kTestsKey, QSettings::NativeFormat).remove(m_name); }
    QString key() const { return kTestsKey + QLatin1Char('\\') + m_name; }
    QVariant value() const {
        return QSettings(key(), QSettings::NativeFormat).value(QStringLiteral("Velkor"));
    }

    const QString m_name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m_program = QStringLiteral("C:/Program Files/Мой Velkor/Velkor.exe");
};

TEST_F(AutostartWindows, TheUsersRunKeyIsTheDefault) {
    EXPECT_EQ(Autostart(m_program).entryPath(),
              QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Velkor"));
}

TEST_F(AutostartWindows, WritesAndRemovesTheValueWithTheQuotedNativePath) {
    Autostart entry(m_program, key());
    EXPECT_EQ(entry.entryPath(), key() + QStringLiteral("\\Velkor"));
    EXPECT_FALSE(entry.enabled());

    QString error;
    ASSERT_TRUE(entry.setEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(entry.enabled());
    // A path with spaces stays one program in the command line Windows runs.
    EXPECT_EQ(value().toString(), QStringLiteral("\"C:\\Program Files\\Мой Velkor\\Velkor.exe\""));

    // Removed behind the program's back: the next look sees it gone.
    QSettings(key(), QSettings::NativeFormat).remove(QStringLiteral("Velkor"));
    EXPECT_FALSE(entry.enabled());

    ASSERT_TRUE(entry.setEnabled(true, &error)) << error.toStdString();
    ASSERT_TRUE(entry.setEnabled(false, &error)) << error.toStdString();
    EXPECT_FALSE(entry.enabled());
    EXPECT_FALSE(value().isValid());
}

} // namespace

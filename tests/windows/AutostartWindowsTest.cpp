// The autostart entry on Windows: the "Velkor" value of a Run key, holding the
// program's native path in quotes. The tests use a key of their own under the
// user's Software key and never the user's real Run key.
#include "desktop/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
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

// The registry as the system's own tool reads it, not through Qt: the exit
// code of `reg query` for the value, and the value's text from `reg export`
// (UTF-16, so Cyrillic letters come through as they are).
struct RegistryView {
    bool present = false;
    QString exported;
};

RegistryView readWithRegExe(const QString& key) {
    const QString reg =
        QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot")) + QStringLiteral("/system32/reg.exe");
    // reg.exe knows the short name of the hive only.
    QString shortKey = key;
    shortKey.replace(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKCU"));
    RegistryView view;
    QProcess query;
    query.start(reg, {QStringLiteral("query"), shortKey, QStringLiteral("/v"), QStringLiteral("Velkor")});
    if (!query.waitForFinished(60000))
        return view;
    view.present = query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
    QTemporaryDir dir;
    const QString file = QDir::toNativeSeparators(dir.filePath(QStringLiteral("run.reg")));
    QProcess exporter;
    exporter.start(reg, {QStringLiteral("export"), shortKey, file, QStringLiteral("/y")});
    if (!exporter.waitForFinished(60000) || exporter.exitCode() != 0)
        return view;
    QFile exported(file);
    if (exported.open(QIODevice::ReadOnly))
        view.exported = QStringDecoder(QStringDecoder::Utf16LE)(exported.readAll());
    return view;
}

// What the desktop would start, checked with the system's registry tool: the
// quoted path, Cyrillic letters and spaces whole, and nothing once removed.
TEST_F(AutostartWindows, TheRegistryToolReadsTheQuotedPathAndThenNothing) {
    Autostart entry(m_program, key());
    QString error;
    ASSERT_TRUE(entry.setEnabled(true, &error)) << error.toStdString();
    const RegistryView written = readWithRegExe(key());
    EXPECT_TRUE(written.present);
    // A .reg file doubles each backslash and escapes the quotes.
    EXPECT_TRUE(written.exported.contains(
        QStringLiteral(R"("Velkor"="\"C:\\Program Files\\Мой Velkor\\Velkor.exe\"")")))
        << written.exported.toStdString();

    ASSERT_TRUE(entry.setEnabled(false, &error)) << error.toStdString();
    const RegistryView removed = readWithRegExe(key());
    EXPECT_FALSE(removed.present);
    EXPECT_FALSE(removed.exported.contains(QStringLiteral("Velkor.exe"))) << removed.exported.toStdString();
}

} // namespace

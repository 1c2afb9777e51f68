// The settings file's one table of keys: defaults, the bytes a write leaves,
// positions per view, and the one place a refused write is reported.
#include "app/SettingsFile.h"

#include "platform/Services.h"
#include "platform/TextCodec.h"
#include "stations/StationNames.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Folder {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("Velkor.ini")); }
};

// With no file every key reads as its default, in its own type, and reading
// makes no file.
TEST(SettingsFile, AMissingFileGivesEachKeyItsDefault) {
    Folder folder;
    const SettingsFile settings(folder.ini());
    for (const SettingsFile::Key& key : SettingsFile::keys()) {
        const int station = key.perStation ? 7 : -1;
        switch (key.type) {
        case SettingsFile::Type::Switch:
            EXPECT_EQ(settings.isOn(key.setting), key.number != 0) << key.name;
            break;
        case SettingsFile::Type::Number:
            EXPECT_EQ(settings.number(key.setting, station), key.number) << key.name;
            break;
        case SettingsFile::Type::Text:
            EXPECT_EQ(settings.text(key.setting, station),
                      key.text ? QString::fromUtf8(key.text) : defaultStationName(station))
                << key.name;
            break;
        }
    }
    EXPECT_EQ(settings.text(Setting::Mode), QStringLiteral("SIMPLE"));
    EXPECT_TRUE(settings.isOn(Setting::Message));
    EXPECT_EQ(settings.number(Setting::PowerOff), -1);
    EXPECT_EQ(settings.text(Setting::StationName, 6), QStringLiteral("Радиостанция 7"));
    EXPECT_FALSE(settings.language().has_value());
    EXPECT_FALSE(QFile::exists(folder.ini()));
}

// What the typed writes leave on disk, byte for byte, and what a fresh look
// at the file reads back.
TEST(SettingsFile, WritesRoundTripInTheFilesOwnBytes) {
    Folder folder;
    {
        SettingsFile settings(folder.ini());
        EXPECT_TRUE(settings.setText(Setting::Mode, QStringLiteral("ADVANCED")));
        EXPECT_TRUE(settings.setOn(Setting::Log, true));
        EXPECT_TRUE(settings.setLanguage(UiLanguage::English));
        EXPECT_TRUE(settings.setText(Setting::StationName, QStringLiteral("Маяк"), 7));
        EXPECT_TRUE(settings.setNumber(Setting::StationFreq, 300, 7));
        EXPECT_TRUE(settings.setOn(Setting::AutoHide, true));
        EXPECT_TRUE(settings.setNumber(Setting::PowerOff, 45));
    }
    EXPECT_EQ(readBytes(folder.ini()),
              toCp1251(QStringLiteral("[VIEW]\r\nMODE=ADVANCED\r\nAUTOHIDE=1\r\n"
                                      "[SETTINGS]\r\nLOG=1\r\nLANGUAGE=en\r\n"
                                      "POWER_OFF=45\r\n"
                                      "[CHANNELS]\r\nNAME_7=Маяк\r\nFREQ_7=300\r\n")));

    SettingsFile again(folder.ini());
    EXPECT_EQ(again.text(Setting::Mode), QStringLiteral("ADVANCED"));
    EXPECT_TRUE(again.isOn(Setting::Log));
    EXPECT_TRUE(again.isOn(Setting::AutoHide));
    EXPECT_EQ(again.language(), UiLanguage::English);
    EXPECT_EQ(again.text(Setting::StationName, 7), QStringLiteral("Маяк"));
    EXPECT_EQ(again.number(Setting::StationFreq, 7), 300);
    EXPECT_EQ(again.number(Setting::PowerOff), 45);

    // A batch reaches the disk at its commit only.
    again.beginBatch();
    EXPECT_TRUE(again.remove(Setting::StationName, 7));
    EXPECT_TRUE(again.remove(Setting::StationFreq, 7));
    EXPECT_TRUE(readBytes(folder.ini()).contains("FREQ_7=300"));
    EXPECT_TRUE(again.commitBatch());
    EXPECT_FALSE(readBytes(folder.ini()).contains("_7="));
}

struct PositionCase {
    const char* name;
    View view;
    QByteArray written; // what the file holds after the write, CR LF apart
};

class PositionByView : public testing::TestWithParam<PositionCase> {};

// Each view keeps its own position, top first; the test view and none keep
// nothing and stand at the default.
TEST_P(PositionByView, IsKeptUnderTheViewsOwnKeys) {
    const PositionCase& c = GetParam();
    Folder folder;
    SettingsFile settings(folder.ini());
    EXPECT_EQ(settings.position(c.view), QPoint(100, 100));
    EXPECT_TRUE(settings.setPosition(c.view, QPoint(-150, 2147483647)));
    EXPECT_EQ(readBytes(folder.ini()), c.written);
    const bool kept = !c.written.isEmpty();
    EXPECT_EQ(settings.position(c.view), kept ? QPoint(-150, 2147483647) : QPoint(100, 100));
    // The other views' positions stay where they were.
    for (View other : {View::None, View::Simple, View::Advanced, View::Test}) {
        if (other != c.view) {
            EXPECT_EQ(settings.position(other), QPoint(100, 100));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, PositionByView,
    testing::Values(PositionCase{"Simple", View::Simple, "[VIEW]\r\nTOP_S=2147483647\r\nLEFT_S=-150\r\n"},
                    PositionCase{"Advanced", View::Advanced, "[VIEW]\r\nTOP_A=2147483647\r\nLEFT_A=-150\r\n"},
                    PositionCase{"Test", View::Test, ""}, PositionCase{"None", View::None, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that takes no write (a folder stands in its place, which stops root
// too): every failure is logged, the box comes once a run, or again when asked
// for, and a close nobody attends gets none.
TEST(SettingsFile, ARefusedWriteIsLoggedEachTimeAndShownOnce) {
    Folder folder;
    ASSERT_TRUE(QDir(folder.dir.path()).mkdir(QStringLiteral("Velkor.ini")));
    ScriptedDialogs dialogs;
    RecordingShell shell;
    QStringList log;
    Services services(dialogs, shell, SystemClock::instance(), [&log](const QString& line) { log << line; });
    SettingsFile settings(folder.ini(), &services);
    const QString message = QStringLiteral("Unable to write to ") + folder.ini();
    // The box speaks the interface's language (Russian here) and names the file
    // as the user's system writes paths.
    const QString box = QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(folder.ini());

    EXPECT_FALSE(settings.setOn(Setting::Log, true));
    EXPECT_FALSE(settings.setNumber(Setting::PowerOff, 5));
    EXPECT_EQ(log, QStringList(2, message));
    EXPECT_EQ(dialogs.messages, QStringList{box});

    // A batch's writes wait for its commit, which fails once for all of them.
    settings.beginBatch();
    EXPECT_TRUE(settings.setPosition(View::Simple, QPoint(1, 2)));
    EXPECT_TRUE(settings.setText(Setting::Mode, QStringLiteral("SIMPLE")));
    EXPECT_FALSE(settings.commitBatch());
    EXPECT_EQ(log.size(), 3);
    EXPECT_EQ(dialogs.messages.size(), 1);

    settings.reportAgain();
    EXPECT_FALSE(settings.setLanguage(UiLanguage::Russian));
    EXPECT_EQ(dialogs.messages, QStringList(2, box));

    settings.reportAgain();
    settings.setUnattended();
    EXPECT_FALSE(settings.setOn(Setting::AutoHide, true));
    EXPECT_EQ(log, QStringList(5, message));
    EXPECT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(QFileInfo(folder.ini()).isDir());
}

// A file the user made read-only (0444) is read and never written, also by
// root: the refusal is said once, in the log and a balloon, with no box to
// answer; a write that changes nothing is no refusal at all.
TEST(SettingsFile, AReadOnlyFileIsRespectedAndSaidOnce) {
    Folder folder;
    const QByteArray before = "[SETTINGS]\r\nPOWER_OFF=5\r\n";
    {
        QFile file(folder.ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    ASSERT_TRUE(QFile::setPermissions(folder.ini(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingBalloons balloons;
    QStringList log;
    Services services(dialogs, shell, SystemClock::instance(), [&log](const QString& line) { log << line; });
    services.setBalloons(&balloons);
    services.setShowMessages(true);
    SettingsFile settings(folder.ini(), &services);

    EXPECT_EQ(settings.number(Setting::PowerOff), 5);
    EXPECT_TRUE(settings.setNumber(Setting::PowerOff, 5));
    EXPECT_TRUE(log.isEmpty());
    // The start writes back what it read: logged, but no balloon for that.
    EXPECT_FALSE(settings.setNumber(Setting::PowerOff, 6));
    QCoreApplication::processEvents();
    EXPECT_EQ(balloons.count, 0);
    settings.beginUserChanges();
    EXPECT_FALSE(settings.setNumber(Setting::PowerOff, 7));
    EXPECT_FALSE(settings.setOn(Setting::Log, true));
    settings.beginBatch();
    settings.setText(Setting::StationName, QStringLiteral("Маяк"), 8);
    EXPECT_FALSE(settings.commitBatch());

    QCoreApplication::processEvents();
    EXPECT_EQ(readBytes(folder.ini()), before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("только для чтения"))) << log.first().toStdString();
    EXPECT_EQ(balloons.count, 1);
    EXPECT_TRUE(balloons.last.text.contains(QDir::toNativeSeparators(folder.ini())))
        << balloons.last.text.toStdString();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace

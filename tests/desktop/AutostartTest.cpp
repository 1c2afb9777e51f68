#include "desktop/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

namespace {

// Sets an environment variable (or unsets it: nullopt) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ExecCase {
    const char* name;
    const char* program;
    const char* exec; // the Exec value as written in the file
};

void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecArgument : public ::testing::TestWithParam<ExecCase> {};

// Read back in the Desktop Entry format's two steps (string unescape, then the quoting rule),
// each of these names the program exactly.
TEST_P(ExecArgument, QuotesAndEscapesThePath) {
    const ExecCase& c = GetParam();
    EXPECT_EQ(Autostart::execArgument(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecArgument,
    ::testing::Values(ExecCase{"plain", "/usr/bin/Velkor", R"("/usr/bin/Velkor")"},
                      ExecCase{"space", "/opt/my radio/Velkor", R"("/opt/my radio/Velkor")"},
                      ExecCase{"quote_dollar_backtick", "/a\"b$c`d/Velkor", R"("/a\\"b\\$c\\`d/Velkor")"},
                      ExecCase{"backslash", R"(/a\b/Velkor)", R"("/a\\\\b/Velkor")"},
                      ExecCase{"percent", "/a%f/Velkor", R"("/a%%f/Velkor")"},
                      ExecCase{"cyrillic", "/home/иван/Velkor", R"("/home/иван/Velkor")"}));

class AutostartTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.path() + "/config"};
    Autostart entry{"/opt/my radio/Velkor"};
    QString path() const { return dir.path() + "/config/autostart/velkor.desktop"; }
};

TEST_F(AutostartTest, CreatesAndRemovesTheEntryInTheUsersConfigFolder) {
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(entry.entryPath(), path());
    EXPECT_FALSE(entry.enabled());

    QString error;
    ASSERT_TRUE(entry.setEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(entry.enabled());
    const QString text = readAll(path());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=Velkor\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/my radio/Velkor\"\n")) << text.toStdString();
    // Only the entry: the temporary file it was written to is gone.
    EXPECT_EQ(QDir(dir.path() + "/config/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList{"velkor.desktop"});

    // Asked again, it is written again, whole.
    ASSERT_TRUE(entry.setEnabled(true, &error));
    EXPECT_EQ(readAll(path()), text);

    ASSERT_TRUE(entry.setEnabled(false, &error));
    EXPECT_FALSE(entry.enabled());
    EXPECT_FALSE(QFile::exists(path()));
    // Removing what is not there is no error.
    EXPECT_TRUE(entry.setEnabled(false, &error));
}

TEST_F(AutostartTest, WithoutAnAbsoluteXdgConfigHomeTheEntryGoesUnderHome) {
    ScopedEnv home("HOME", dir.path() + "/home");
    for (const std::optional<QString>& value :
         {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("relative/config")}) {
        ScopedEnv unset("XDG_CONFIG_HOME", value);
        EXPECT_EQ(Autostart("/usr/bin/Velkor").entryPath(),
                  dir.path() + "/home/.config/autostart/velkor.desktop")
            << (value ? value->toStdString() : "unset");
    }
}

// A FIFO by the entry's name is not the desktop's file to start: it is neither
// written to (which would wait for a reader) nor replaced.
TEST_F(AutostartTest, AFifoInThePlaceOfTheEntryIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    QString error;
    EXPECT_FALSE(entry.setEnabled(true, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_TRUE(QFileInfo(path()).exists());
    EXPECT_FALSE(QFileInfo(path()).isFile());
}

TEST_F(AutostartTest, AFailedWriteSaysWhereAndLeavesNothingHalfWritten) {
    QDir().mkpath(dir.path() + "/config");
    {
        // The autostart folder cannot be made: a file is in its place.
        QFile blocker(dir.path() + "/config/autostart");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    EXPECT_FALSE(entry.setEnabled(true, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_FALSE(entry.enabled());
    EXPECT_EQ(QDir(dir.path() + "/config").entryList(QDir::Files | QDir::Hidden), QStringList{"autostart"});

    // The entry's name is taken by a folder with something in it: neither the
    // write nor the removal can succeed, and no temporary file stays behind.
    QFile::remove(dir.path() + "/config/autostart");
    QDir().mkpath(path() + "/inside");
    error.clear();
    EXPECT_FALSE(entry.setEnabled(true, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_EQ(QDir(dir.path() + "/config/autostart")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"velkor.desktop"});
    error.clear();
    EXPECT_FALSE(entry.setEnabled(false, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
}

} // namespace

// The settings file where only Linux can put it to the test: another user
// who may not write, a FIFO in place of the file, a full disk, a folder that
// takes no new files, and a writer killed half way through a save.
#include "IniFileFixture.h"
#include "platform/IniFile.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How many cuts of a file (QFile::resize) this process may still make; the
// one that brings it to 0 kills the process first, as kill -9 at that moment
// would. 0: never.
std::atomic<int> killAtTruncate{0};

void killAtThisCut() {
    if (killAtTruncate.load() > 0 && --killAtTruncate == 0)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

// Every cut of a file in this test program passes here on its way to the C
// library's own.
extern "C" int ftruncate(int fd, off_t length) {
    using Real = int (*)(int, off_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ftruncate"));
    killAtThisCut();
    return real(fd, length);
}

extern "C" int ftruncate64(int fd, off64_t length) {
    using Real = int (*)(int, off64_t);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ftruncate64"));
    killAtThisCut();
    return real(fd, length);
}

namespace {

using namespace ini_file_test;

TEST_F(IniFileTest, ReadOnlyFileRefusesWritesAndKeepsItsContent) {
    const QByteArray before = "[A]\r\nx=1\r\n";
    writeBytes(path(), before);
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    // Root writes whatever the permissions say; the write runs as another user.
    allowOthersIn();
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(path().toLocal8Bit().constData(), kNobody, kNobody), 0);
    }
    ChildSetup setup;
    setup.uid = kNobody;
    const auto outcome = runInChild(setup, [&]() -> QByteArray {
        IniFile ini(path());
        QByteArray report;
        const std::function<void()> writes[] = {[&] { ini.WriteString("A", "x", "2"); },
                                                [&] { ini.WriteInteger("A", "y", 2); },
                                                [&] { ini.DeleteKey("A", "x"); }};
        for (const auto& write : writes) {
            try {
                write();
                report += "written|";
            } catch (const IniWriteError& error) {
                report += error.message().toUtf8() + "|";
            }
        }
        return report + ini.ReadString("A", "x", "DEF").toUtf8();
    });
    ASSERT_TRUE(outcome.has_value());
    const QByteArray refused = "Unable to write to " + path().toUtf8() + "|";
    EXPECT_EQ(*outcome, refused + refused + refused + "1");
    EXPECT_EQ(readBytes(path()), before);
}

// A FIFO of the settings file's name has no writer: opening it to read would
// wait forever. It reads as defaults, and a write puts a regular file there.
// A FIFO where the file should be reads as no file, without waiting for a
// writer, and is never replaced: a write is refused as the thing it is.
TEST_F(IniFileTest, FifoReadsAsDefaultsWithoutBlockingAndStaysAFifo) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    const auto outcome = runInChild({}, [&]() -> QByteArray {
        ::alarm(10);
        IniFile ini(path());
        QByteArray report = ini.ReadString("VIEW", "MODE", "DEF").toUtf8();
        try {
            ini.WriteString("VIEW", "MODE", "SIMPLE");
            report += "|written";
        } catch (const IniWriteError& error) {
            report += error.why() == IniWriteError::Why::NotAFile ? "|not a file" : "|refused";
        }
        return report + "|" + ini.ReadString("VIEW", "MODE", "DEF").toUtf8();
    });
    EXPECT_EQ(outcome, QByteArray("DEF|not a file|DEF"));
    EXPECT_TRUE(QFileInfo(path()).exists());
    EXPECT_FALSE(QFileInfo(path()).isFile());
}

// ---- A full disk and a folder that takes no new files ----

// Fills the file system that holds `folder` to the last byte.
void fillUp(const QString& folder) {
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
}

// The outcome of one write, as the child reports it: whether it threw, then
// the settings file's bytes.
QByteArray tryWrite(const QString& path, const QString& value) {
    QByteArray report;
    try {
        IniFile(path).WriteString("CHANNELS", "NAME_7", value);
        report = "written|";
    } catch (const IniWriteError&) {
        report = "refused|";
    }
    return report + readBytes(path);
}

struct FullDiskCase {
    const char* name;
    bool folderWritable; // false: the write can only go in place
};

class IniFullDiskTest : public IniFileTest, public ::testing::WithParamInterface<FullDiskCase> {};

// A write that cannot reach the disk in full is refused and leaves the file as
// it was, whether it goes through a temporary file or in place.
TEST_P(IniFullDiskTest, RefusedWriteLeavesTheFileAsItWas) {
    const QString folder = m_dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + "/Velkor.ini";
    const QByteArray before =
        "[VIEW]\r\nMODE=SIMPLE\r\n[CHANNELS]\r\nNAME_7=" + QByteArray(3000, 'a') + "\r\n";
    const bool inPlace = !GetParam().folderWritable;
    if (inPlace && !runningAsRoot())
        GTEST_SKIP() << "the in-place case needs root to mount and to drop to another user";
    if (inPlace)
        allowOthersIn();

    ChildSetup setup;
    setup.mountPoint = folder;
    setup.mountKiB = 64;
    const auto outcome = runInChild(setup, [&]() -> QByteArray {
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly) || file.write(before) != before.size())
            return "setup failed";
        file.close();
        fillUp(folder);
        if (inPlace) {
            // The tmpfs root belongs to root with mode 0755; the file to nobody.
            if (::chown(ini.toLocal8Bit().constData(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 ||
                ::setuid(kNobody) != 0)
                return "setup failed";
        }
        return tryWrite(ini, QString(6000, 'b'));
    });
    if (!outcome && !runningAsRoot())
        GTEST_SKIP() << "no private mount namespace for this user";
    ASSERT_TRUE(outcome.has_value()) << "the child could not mount a small file system";
    EXPECT_EQ(*outcome, "refused|" + before);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFullDiskTest,
                         ::testing::Values(FullDiskCase{"ThroughTemporaryFile", true},
                                           FullDiskCase{"InPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder refuses the temporary file of an atomic write; the file itself is
// writable, so the write goes in place.
TEST_F(IniFileTest, WritableFileInFolderThatTakesNoNewFiles) {
    const QString folder = m_dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString ini = folder + "/Velkor.ini";
    writeBytes(ini, "[VIEW]\r\nMODE=SIMPLE\r\n[CHANNELS]\r\nNAME_7=" + QByteArray(500, 'a') + "\r\n");
    // Whoever runs the write must be able to reach the folder but not add to it.
    allowOthersIn();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(ini.toLocal8Bit().constData(), kNobody, kNobody), 0);
    }

    ChildSetup setup;
    setup.uid = kNobody;
    const auto outcome = runInChild(setup, [&]() -> QByteArray {
        QByteArray report = tryWrite(ini, "Маяк");
        IniFile again(ini);
        again.DeleteKey("VIEW", "MODE");
        report += "|" + again.ReadString("CHANNELS", "NAME_7", "DEF").toUtf8();
        return report;
    });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome,
              QByteArray("written|[VIEW]\r\nMODE=SIMPLE\r\n[CHANNELS]\r\nNAME_7=\xCC\xE0\xFF\xEA\r\n|") +
                  QString("Маяк").toUtf8());
    EXPECT_EQ(readBytes(ini), QByteArray("[VIEW]\r\n[CHANNELS]\r\nNAME_7=\xCC\xE0\xFF\xEA\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Velkor.ini"});
}

// ---- A save that can only go in place, killed half way ----

// The folder takes no new file, the file itself is writable: each save goes
// in place. A writer killed at any moment leaves, once the next IniFile has
// read the file, the content before a save or after it, never a mix.
class InPlaceKillTest : public IniFileTest {
protected:
    void SetUp() override {
        IniFileTest::SetUp();
        allowOthersIn();
        m_folder = m_dir.filePath("locked");
        m_spare = m_dir.filePath("spare");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_spare));
        m_ini = m_folder + "/Velkor.ini";
        // Lines of the file no save touches, so that a save is mostly the write.
        QByteArray bulk = "[CHANNELS]\r\n";
        for (int n = 0; n < 4000; ++n)
            bulk += "NAME_" + QByteArray::number(n) + '=' +
                    QByteArray(1000, static_cast<char>('a' + n % 26)) + "\r\n";
        m_short = "[A]\r\nx=1\r\n" + bulk;
        m_long = "[A]\r\nx=" + QByteArray(300000, 'L') + "\r\n" + bulk;
        writeBytes(m_ini, m_short);
        // As root the writer drops to another user, for whom the folder is closed.
        ASSERT_TRUE(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                        QFileDevice::ReadOther | QFileDevice::ExeOther));
        ASSERT_TRUE(QFile::setPermissions(m_spare, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                       QFileDevice::WriteOther | QFileDevice::ExeOther));
        if (runningAsRoot()) {
            ASSERT_EQ(::chown(m_ini.toLocal8Bit().constData(), kNobody, kNobody), 0);
        }
    }
    void TearDown() override {
        QFile::setPermissions(m_folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Saves the two contents by turns until it is killed.
    [[noreturn]] void writeForever(const QString& spare) const {
        if (runningAsRoot() && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        IniFile ini(m_ini);
        ini.setSpareFolder(spare);
        const QString longValue(300000, 'L');
        for (int i = 1;; ++i) {
            try {
                ini.WriteString("A", "x", i % 2 != 0 ? longValue : QStringLiteral("1"));
            } catch (const IniWriteError&) {
                ::_exit(3);
            }
        }
    }

    // Kills the writer at `rounds` moments and reads the file after each: how
    // many times it held neither content.
    int tornAfterKills(const QString& spare, int rounds) {
        std::mt19937 random(20261217);
        int torn = 0;
        for (int round = 0; round < rounds; ++round) {
            const pid_t child = ::fork();
            if (child == 0)
                writeForever(spare);
            ::usleep(std::uniform_int_distribution<useconds_t>(30000, 90000)(random));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
            // The next start reads the file first.
            IniFile next(m_ini);
            next.setSpareFolder(spare);
            next.ReadString("A", "x", "");
            const QByteArray now = readBytes(m_ini);
            if (now != m_short && now != m_long)
                ++torn;
        }
        return torn;
    }

    QString m_folder;
    QString m_spare;
    QString m_ini;
    QByteArray m_short;
    QByteArray m_long;
};

TEST_F(InPlaceKillTest, AKilledSaveIsFinishedFromTheSpareCopyAtTheNextRead) {
    EXPECT_EQ(tornAfterKills(m_spare, 15), 0);
    // Nothing is left waiting once the file is whole.
    EXPECT_EQ(QDir(m_spare).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The worst moment: the shorter content is written over the longer one and
// the file is not cut to its length yet.
TEST_F(InPlaceKillTest, AWriterKilledBeforeTheFileIsCutLeavesNoMix) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The first save cuts the file to the long content; the second dies
        // at its cut.
        killAtTruncate = 2;
        writeForever(m_spare);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    IniFile next(m_ini);
    next.setSpareFolder(m_spare);
    EXPECT_EQ(next.ReadString("A", "x", "none"), "1");
    EXPECT_EQ(readBytes(m_ini), m_short);
}

// A disk that takes only part of the batch: the file keeps its old list whole,
// the commit says so, and reads see the file as it is.
TEST_F(IniFileTest, ABatchTheDiskRefusesLeavesTheOldFileWhole) {
    const QByteArray before = "[CHANNELS]\r\nNAME_6=Old\r\nFREQ_6=100\r\n";
    writeBytes(path(), before);
    IniFile ini(path());
    ini.beginBatch();
    for (int n = 6; n < 30; ++n)
        ini.WriteString("CHANNELS", QStringLiteral("NAME_%1").arg(n), QString(40, QLatin1Char('n')));
    bool refused = false;
    {
        const FileSizeLimit full(static_cast<rlim_t>(before.size()) + 64);
        try {
            ini.commitBatch();
        } catch (const IniWriteError&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(readBytes(path()), before);
    EXPECT_EQ(ini.ReadString("CHANNELS", "NAME_6", "DEF"), "Old");
    EXPECT_EQ(ini.ReadString("CHANNELS", "NAME_7", "DEF"), "DEF");
}

} // namespace

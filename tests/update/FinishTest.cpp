// The finishing step of an update, run by the copy of the old program that the
// update started with "UPDATE": it waits for the old program to let go of its
// lock, takes only a signed newer release, and never leaves the folder
// without a program.
#include "FinishFixture.h"
#include "platform/InstanceLock.h"
#include "update/UpdateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace update_test;

TEST(Finish, ASignedNewerReleaseReplacesTheProgramAndStarts) {
    Finish f;
    const QByteArray newProgram = signedRelease();
    ASSERT_TRUE(writeFile(f.path("version"), newProgram));
    const QFile::Permissions before = QFile::permissions(f.program());
    f.run();

    EXPECT_FALSE(f.app->shouldRun());
    EXPECT_EQ(readFile(f.program()), newProgram);
    // Whoever could run the old program can run the new one.
    EXPECT_EQ(QFile::permissions(f.program()), before);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden).filter("installing"), QStringList());
    EXPECT_EQ(f.shell.started, QStringList{f.program()});
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    // None of the normal start runs: no update check, and the lock is free for the new program.
    EXPECT_FALSE(f.app->versionTimer()->isActive());
    InstanceLock next("velkor-test-lock", f.dir.path());
    EXPECT_TRUE(next.tryLock());
}

// Whatever stands under "version" when the copy gets to it is checked again as
// the download was: a file swapped in meanwhile, or none at all, is refused,
// and the old program stays and is started again.
TEST_P(RefusedDownload, LeavesTheOldProgramAndStartsIt) {
    Finish f;
    const RefusedCase c = GetParam();
    const QByteArray good = signedRelease();
    switch (c.download) {
    case Download::Missing:
        break;
    case Download::Folder:
        ASSERT_TRUE(QDir(f.dir.path()).mkdir("version"));
        break;
    case Download::LinkToRelease:
        ASSERT_TRUE(writeFile(f.path("elsewhere"), good));
        ASSERT_TRUE(QFile::link(f.path("elsewhere"), f.path("version")));
        break;
    case Download::Unsigned:
        ASSERT_TRUE(writeFile(f.path("version"), "#!/bin/sh\necho swapped\n"));
        break;
    case Download::StrangersSignature:
        ASSERT_TRUE(writeFile(f.path("version"), signedRelease(10, stranger())));
        break;
    case Download::SameVersion:
        ASSERT_TRUE(writeFile(f.path("version"), signedRelease(9)));
        break;
    case Download::Truncated:
        ASSERT_TRUE(writeFile(f.path("version"), good.left(good.size() - 1)));
        break;
    }
    const QFile::Permissions before = QFile::permissions(f.program());
    f.run();

    EXPECT_FALSE(f.app->shouldRun());
    EXPECT_EQ(readFile(f.program()), kOldProgram);
    EXPECT_EQ(QFile::permissions(f.program()), before);
    EXPECT_EQ(f.shell.started, QStringList{f.program()});
    EXPECT_EQ(f.dialogs.messages, QStringList{UpdateInstaller::failureText(c.outcome)});
    EXPECT_TRUE(f.log().contains(UpdateInstaller::failureLogLine(c.outcome))) << f.log().toStdString();
    EXPECT_FALSE(QFile::exists(f.path(QString(UpdateInstaller::kStagingName))));
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, RefusedDownload,
    ::testing::Values(RefusedCase{"Missing", Download::Missing, UpdateInstaller::Outcome::NoDownload},
                      RefusedCase{"Folder", Download::Folder, UpdateInstaller::Outcome::NoDownload},
                      RefusedCase{"Unsigned", Download::Unsigned, UpdateInstaller::Outcome::NotAccepted},
                      RefusedCase{"StrangersSignature", Download::StrangersSignature,
                                  UpdateInstaller::Outcome::NotAccepted},
                      RefusedCase{"SameVersion", Download::SameVersion,
                                  UpdateInstaller::Outcome::NotAccepted},
                      RefusedCase{"Truncated", Download::Truncated, UpdateInstaller::Outcome::NotAccepted}),
    [](const auto& info) { return std::string(info.param.name); });

// The libraries beside the program are checked once more where the release
// goes: a folder whose libraries changed since the download keeps its program.
TEST(Finish, AReleaseForOtherLibrariesKeepsTheOldProgram) {
    Finish f;
    ASSERT_TRUE(writeFile(f.path("Qt6Core.dll"), "core library"));
    const QByteArray forThese = librariesDigestOf(f.dir.path());
    ASSERT_TRUE(
        writeFile(f.path("version"), signedProgram("#!/bin/sh\necho new\n", 10, publisher(), forThese)));
    ASSERT_TRUE(writeFile(f.path("Qt6Core.dll"), "another core library"));
    f.run();

    EXPECT_EQ(readFile(f.program()), kOldProgram);
    EXPECT_EQ(f.shell.started, QStringList{f.program()});
    EXPECT_EQ(f.dialogs.messages,
              QStringList{UpdateInstaller::failureText(UpdateInstaller::Outcome::LibrariesDiffer)});
    EXPECT_TRUE(f.log().contains(UpdateInstaller::failureLogLine(UpdateInstaller::Outcome::LibrariesDiffer)));
    EXPECT_FALSE(QFile::exists(f.path("version")));
}

TEST(Finish, AReleaseForTheseLibrariesGoesIn) {
    Finish f;
    ASSERT_TRUE(writeFile(f.path("Qt6Core.dll"), "core library"));
    const QByteArray forThese = librariesDigestOf(f.dir.path());
    const QByteArray release = signedProgram("#!/bin/sh\necho new\n", 10, publisher(), forThese);
    ASSERT_TRUE(writeFile(f.path("version"), release));
    f.run();

    EXPECT_EQ(readFile(f.program()), release);
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

// The old program may take long to end (a box of its close, a busy handler):
// nothing is touched while it still holds its lock, however long the least wait.
TEST(Finish, WaitsForTheOldProgramToLetGoOfItsLock) {
    Finish f;
    const QByteArray newProgram = signedRelease();
    ASSERT_TRUE(writeFile(f.path("version"), newProgram));
    InstanceLock old("velkor-test-lock", f.dir.path());
    ASSERT_TRUE(old.tryLock());
    QByteArray seenAtRelease;
    QStringList startedAtRelease{"not yet"};
    QTimer::singleShot(400, [&] {
        seenAtRelease = readFile(f.program());
        startedAtRelease = f.shell.started;
        old.unlock();
    });
    f.run();

    EXPECT_EQ(seenAtRelease, kOldProgram);
    EXPECT_TRUE(startedAtRelease.isEmpty());
    EXPECT_EQ(readFile(f.program()), newProgram);
    EXPECT_EQ(f.shell.started, QStringList{f.program()});
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST(Finish, AnOldProgramThatNeverEndsKeepsItsPlace) {
    Finish f;
    f.lockWaitMs = 300;
    ASSERT_TRUE(writeFile(f.path("version"), signedRelease()));
    InstanceLock old("velkor-test-lock", f.dir.path());
    ASSERT_TRUE(old.tryLock());
    f.run();

    EXPECT_EQ(readFile(f.program()), kOldProgram);
    // Started again, it asks the running copy to come forward.
    EXPECT_EQ(f.shell.started, QStringList{f.program()});
    EXPECT_EQ(f.dialogs.messages,
              QStringList{UpdateInstaller::failureText(UpdateInstaller::Outcome::OldProgramRuns)});
    EXPECT_TRUE(old.isLocked());
}

// A finishing step killed half way leaves its work file; the next normal
// start of a copy that updates itself clears it.
TEST(Finish, ALeftoverWorkFileIsClearedAtTheNextStart) {
    UpdateFixture f;
    ASSERT_TRUE(writeFile(f.path(QString(UpdateInstaller::kStagingName)), "half"));
    f.create();
    EXPECT_FALSE(QFile::exists(f.path(QString(UpdateInstaller::kStagingName))));
}

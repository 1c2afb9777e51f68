// The version check against a loopback server and the update it offers.
#include "UpdateFixture.h"
#include "UpdaterFixture.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

using namespace update_test;
using namespace updater_test;

TEST(VersionCheck, NewerVersionOffersTheUpdateWithItsNotes) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)), {QStringLiteral("Исправлена ошибка")});
    ASSERT_TRUE(f.createAndCheck());

    // The count is asserted before requests[0] is read, which would be out of range on an empty
    // list. Exactly one request also shows that the offer alone fetches nothing of the program.
    ASSERT_EQ(f.server.requests.size(), 1);
    EXPECT_EQ(f.server.requests[0].path, kVersionPath);
    EXPECT_EQ(f.server.requests[0].headers.value("user-agent"), "Mozilla/4.0 (compatible; ICS)");
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_EQ(f.balloons.count, 1);
    EXPECT_EQ(f.balloons.last.title, QStringLiteral("Velkor - Информация"));
    EXPECT_EQ(f.balloons.last.text, QStringLiteral("Доступна новая версия программы!"));
    EXPECT_EQ(f.balloons.last.kind, Balloons::btInfo);
    EXPECT_EQ(f.balloons.last.ms, 60000);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    // The product name and the number are gone from the list: it begins with the checksum, and the
    // notes follow.
    EXPECT_EQ(f.app->updater().ListVersion(),
              (QStringList{HexDword(crcOf(program)), QStringLiteral("Исправлена ошибка")}));

    // The answer is queued first because Menu_Update() asks its question before it returns. The
    // question shows the title and the notes, each note ending in a line break, and leaves the
    // checksum out.
    f.dialogs.yesNoAnswers.push_back(false);
    f.app->updater().Menu_Update();
    EXPECT_EQ(f.dialogs.questions, QStringList{QStringLiteral("Загрузка обновления :|Исправлена ошибка\n")});
}

TEST(VersionCheck, WaitsForItsTimerOnceAfterStart) {
    UpdateFixture f;
    // 30 seconds is far beyond the 50 ms pumped below, so a request seen by then would mean that
    // the check had not waited for its timer.
    f.config.checkDelayMs = 30000;
    f.create();
    EXPECT_TRUE(f.app->versionTimer()->isActive());
    EXPECT_EQ(f.app->versionTimer()->interval(), 30000);
    EXPECT_TRUE(f.app->versionTimer()->isSingleShot());
    TestApp::pump(50);
    EXPECT_TRUE(f.server.requests.isEmpty());
}

// A version document that arrives in full and still leads to no offer. The name becomes part of
// the test's name, so it has to be unique within the suite and made of letters and digits.
struct IgnoredDocument {
    const char* name;
    QByteArray text;
};

class IgnoredDocuments : public ::testing::TestWithParam<IgnoredDocument> {};

TEST_P(IgnoredDocuments, OfferNothing) {
    UpdateFixture f;
    f.server.serve(kVersionPath, GetParam().text);
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_FALSE(f.menuEnabled());
    EXPECT_EQ(f.balloons.count, 0);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    // A document that is ignored is not an error, unlike the broken requests of
    // FailedVersionRequests, which do leave a line in the log.
    EXPECT_FALSE(f.log().contains(QStringLiteral("Ошибка")));
}

// The running program counts as version 9: 9 and 8 offer nothing, while 10 does in the other
// tests. Three lines are too few even with a newer number, the product name is compared with its
// case, and "10a" is not read as 10.
INSTANTIATE_TEST_SUITE_P(
    Documents, IgnoredDocuments,
    ::testing::Values(IgnoredDocument{"SameVersion", "Velkor\r\n9\r\n12345678\r\nnotes\r\n"},
                      IgnoredDocument{"OlderVersion", "Velkor\n8\n12345678\nnotes\n"},
                      IgnoredDocument{"ThreeLines", "Velkor\r\n10\r\n12345678\r\n"},
                      IgnoredDocument{"ProductInLowerCase", "velkor\r\n10\r\n12345678\r\nnotes\r\n"},
                      IgnoredDocument{"NumberUnreadable", "Velkor\r10a\r12345678\rnotes\r"},
                      IgnoredDocument{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionCheck, LineBreaksOfEveryKindAndAHexNumberAreRead) {
    UpdateFixture f;
    // 0xA is 10, newer than 9. A lone CR, a lone LF and a CR LF pair each end one line: the two
    // pairs after "first" leave one empty line, where counting CR and LF apart would leave three.
    // The last line needs no break after it.
    f.server.serve(kVersionPath, "Velkor\r0xA\n12345678\rfirst\r\n\r\nlast");
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_EQ(f.app->updater().ListVersion(), (QStringList{"12345678", "first", "", "last"}));
}

// What the server does instead of a proper answer. The failures of the version check and those of
// the program's download are both described with it.
struct FailedRequest {
    const char* name;
    LoopbackHttpServer::Answer answer;
};

class FailedVersionRequests : public ::testing::TestWithParam<FailedRequest> {};

TEST_P(FailedVersionRequests, AreLoggedAndOfferNothing) {
    UpdateFixture f;
    // Both limits have to be set before the program is created. The endless body can end only at
    // the size cap, here 65536 bytes, and the stalled one only when 300 ms pass without data.
    f.config.maxVersionBytes = qint64{64} * 1024;
    f.config.stallMs = 300;
    f.server.answer(kVersionPath, GetParam().answer);
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_FALSE(f.menuEnabled());
    EXPECT_EQ(f.balloons.count, 0);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка чтения номера новой версии программы.\n")))
        << f.log().toStdString();
}

// ClosedEarly already holds a readable product and number, 10, yet a body that was cut off counts
// as a failed request and not as a short document. The redirect leads to a path for which nothing
// is served.
INSTANTIATE_TEST_SUITE_P(
    Answers, FailedVersionRequests,
    ::testing::Values(
        FailedRequest{"NotFound", {LoopbackHttpServer::Answer::NotFound, {}, {}}},
        FailedRequest{"ClosedEarly", {LoopbackHttpServer::Answer::CloseEarly, "Velkor\r\n10\r\n", {}}},
        FailedRequest{"Stalled", {LoopbackHttpServer::Answer::Stall, "Velkor\r\n", {}}},
        FailedRequest{"EndlessBody", {LoopbackHttpServer::Answer::Endless, {}, {}}},
        FailedRequest{"RedirectToNowhere", {LoopbackHttpServer::Answer::Redirect, {}, "/elsewhere"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionCheck, NoServerIsLogged) {
    UpdateFixture f;
    // A port nobody listens on any more.
    {
        LoopbackHttpServer gone;
        // The address is taken while the server lives, and its port is released at the end of the
        // block. That gives a port which was free on this machine without fixing a number in the
        // test.
        f.config.base = QUrl(gone.base());
    }
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_FALSE(f.menuEnabled());
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка чтения номера новой версии программы.")));
}

TEST(VersionCheck, RedirectIsFollowed) {
    UpdateFixture f;
    // The target is a path without a host, so it has to be resolved against the address of the
    // first request.
    f.server.answer(kVersionPath, {LoopbackHttpServer::Answer::Redirect, {}, "/mirror/version"});
    f.server.serve("/mirror/version", "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_TRUE(f.menuEnabled());
    // Qt may send a request again on a new connection when the server has
    // closed the old one first (seen on Windows); what counts is where the
    // check began and where it ended.
    ASSERT_GE(f.server.requests.size(), 2);
    EXPECT_EQ(f.server.requests.front().path, kVersionPath);
    EXPECT_EQ(f.server.requests.back().path, "/mirror/version");
}

TEST(VersionCheck, PlainHttpOnlyWhenTheBuildAllowsIt) {
    UpdateFixture f;
    // The loopback server speaks plain HTTP, so this setting alone makes the check fail. No
    // request may reach the server: the refusal comes before anything is sent, and it is logged
    // like any other failed check.
    f.config.allowPlainHttp = false;
    f.server.serve(kVersionPath, "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_TRUE(f.server.requests.isEmpty());
    EXPECT_FALSE(f.menuEnabled());
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка чтения номера новой версии программы.")));
}

TEST(VersionCheck, FactoryTestModeAsksNothing) {
    UpdateFixture f;
    // The three words are joined into a single argument. It has to be set before create(), which
    // hands the arguments to the program.
    f.arguments = {QString::fromUtf8(VELKOR_TEST_WORD_1 VELKOR_TEST_WORD_2 VELKOR_TEST_WORD_3)};
    f.server.serve(kVersionPath, "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    // Put there before the start, so that the last expectation shows the leftover being cleared in
    // test mode too, although no check runs.
    ASSERT_TRUE(writeFile(f.path("version"), "left over"));
    f.create();
    ASSERT_TRUE(f.app->testMode());
    // No check is expected, so there is no end of one to wait for. The 100 ms give a request that
    // should not happen time to show up.
    TestApp::pump(100);
    EXPECT_TRUE(f.server.requests.isEmpty());
    EXPECT_FALSE(f.menuEnabled());
    EXPECT_FALSE(QFile::exists(f.path("version")));
}

TEST(VersionCheck, InstalledProgramLeavesUpdatesToThePackages) {
    UpdateFixture f;
    // The route is chosen before create(). With the package manager in charge the timer is not
    // even started, and the info text ends in UPDATE OFF.
    f.route = UpdateRoute::PackageManager;
    f.server.serve(kVersionPath, "Velkor\r\n10\r\n12345678\r\nnotes\r\n");
    f.create();
    EXPECT_FALSE(f.app->versionTimer()->isActive());
    TestApp::pump(100);
    EXPECT_TRUE(f.server.requests.isEmpty());
    EXPECT_TRUE(f.app->infoText().endsWith("\nUPDATE OFF"));
}

TEST(VersionCheck, PortableProgramSaysUpdateOn) {
    // The fixture's own route is left as it is: unless a test says otherwise, the program updates
    // itself.
    UpdateFixture f;
    f.create();
    EXPECT_TRUE(f.app->infoText().endsWith("\nUPDATE ON"));
}

TEST(Update, AcceptedDownloadKeepsACopyAndRestartsThroughIt) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    // A copy from an earlier update is in the way. QFile's copy and rename do not overwrite an
    // existing file, so replacing it is a case of its own; afterwards the copy must hold "old
    // program".
    ASSERT_TRUE(writeFile(f.path(copyName()), "an older copy"));
    ASSERT_TRUE(f.createAndCheck());
    // Starts as true, so the test also fails if no dialog ran the hook. The hook runs for the
    // question as well as for the restart's box, and the box comes last, so its value is the one
    // that remains.
    bool menuDuringDownload = true;
    f.dialogs.whileShown = [&] { menuDuringDownload = f.menuEnabled(); };
    ASSERT_TRUE(f.update());

    // The first request was the version check, the second is the program itself.
    ASSERT_EQ(f.server.requests.size(), 2);
    EXPECT_EQ(f.server.requests[1].path, kProgramPath);
    EXPECT_FALSE(menuDuringDownload);
    EXPECT_FALSE(f.menuEnabled());
    // At this point the new program still lies in "version", and the old one is kept under the
    // copy's name.
    EXPECT_EQ(readFile(f.path("version")), program);
    EXPECT_EQ(readFile(f.path(copyName())), QByteArray("old program"));
    EXPECT_EQ(f.beeper.count(), 1);
    EXPECT_EQ(f.balloons.last.text, QStringLiteral("Загрузка обновления завершена.\nТребуется перезапуск."));
    EXPECT_EQ(f.balloons.last.ms, 15000);
    EXPECT_TRUE(f.log().contains(QStringLiteral("Загрузка обновления завершена\n")));
    EXPECT_EQ(f.dialogs.messages,
              QStringList{QStringLiteral("Загрузка обновления завершена. Программа будет перезапущена.\n"
                                         "Старая версия программы будет сохранена как ") +
                          copyName()});
    // The copy of the old program is what gets started, with UPDATE as its argument, and not the
    // file just downloaded.
    EXPECT_EQ(f.shell.started, QStringList{f.path(copyName()) + " UPDATE"});
    EXPECT_TRUE(f.app->closed());
    EXPECT_EQ(f.quitCalls, 1);
    EXPECT_TRUE(f.log().endsWith(QStringLiteral("Программа остановлена.\n")));
}

TEST(Update, NoAnswerDownloadsNothing) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(f.createAndCheck());
    f.dialogs.yesNoAnswers.push_back(false);
    f.app->updater().Menu_Update();
    // Gives a download started by mistake time to reach the server before the requests are
    // counted.
    TestApp::pump(50);
    EXPECT_EQ(f.server.requests.size(), 1);
    // Declining does not use the offer up: the menu item stays available.
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_TRUE(f.shell.started.isEmpty());
}

TEST(Update, FailedDownloadCanBeTriedAgain) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    // Has to come after publish(), whose answer for the same path it replaces. The connection
    // closes after the first 10 bytes of the program.
    f.server.answer(kProgramPath, {LoopbackHttpServer::Answer::CloseEarly, program.left(10), {}});
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    ASSERT_TRUE(f.createAndCheck());
    ASSERT_TRUE(f.update());
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка загрузки обновления!\n")));
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_TRUE(f.shell.started.isEmpty());
    // A transfer that breaks off makes no sound. The beep comes once a whole file has arrived,
    // whether it is then accepted or rejected.
    EXPECT_EQ(f.beeper.count(), 0);

    f.server.serve(kProgramPath, program);
    ASSERT_TRUE(f.update());
    // One version check and two downloads: the second attempt uses the document already read and
    // does not ask for it again.
    EXPECT_EQ(f.server.requests.size(), 3);
    EXPECT_EQ(readFile(f.path("version")), program);
    EXPECT_EQ(f.shell.started, QStringList{f.path(copyName()) + " UPDATE"});
}

class FailedDownloads : public ::testing::TestWithParam<FailedRequest> {};

TEST_P(FailedDownloads, AreLoggedAndTheItemComesBack) {
    UpdateFixture f;
    // One MiB is where the endless body gets cut off. As with the version check, the limits go in
    // before the program is created.
    f.config.maxProgramBytes = qint64{1024} * 1024;
    f.config.stallMs = 300;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    f.server.answer(kProgramPath, GetParam().answer);
    ASSERT_TRUE(f.createAndCheck());
    // update() returns true although the download fails: it tells that the attempt came to its
    // end, not that it succeeded.
    ASSERT_TRUE(f.update());
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка загрузки обновления!\n"))) << f.log().toStdString();
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_TRUE(f.shell.started.isEmpty());
    EXPECT_FALSE(f.app->closed());
}

// The connection that closes early is missing here because FailedDownloadCanBeTriedAgain covers
// it.
INSTANTIATE_TEST_SUITE_P(
    Answers, FailedDownloads,
    ::testing::Values(FailedRequest{"NotFound", {LoopbackHttpServer::Answer::NotFound, {}, {}}},
                      FailedRequest{"Stalled", {LoopbackHttpServer::Answer::Stall, "#!/bin/sh\n", {}}},
                      FailedRequest{"EndlessBody", {LoopbackHttpServer::Answer::Endless, {}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A download that arrives whole and is refused for what it holds. The case is a function because
// it has to build the program and publish it on the fixture of the running test.
struct Rejection {
    const char* name;
    std::function<void(UpdateFixture&)> publish;
};

class RejectedDownloads : public ::testing::TestWithParam<Rejection> {};

TEST_P(RejectedDownloads, AreDeletedAndTheItemComesBack) {
    UpdateFixture f;
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    GetParam().publish(f);
    ASSERT_TRUE(f.createAndCheck());
    // The offer does appear, since the version document looks right in each of these cases. Only
    // the downloaded file can give the reason to refuse it.
    ASSERT_TRUE(f.menuEnabled());
    ASSERT_TRUE(f.update());
    EXPECT_EQ(f.server.requests.size(), 2);
    EXPECT_TRUE(f.log().contains(kRejected + "\n")) << f.log().toStdString();
    EXPECT_EQ(f.beeper.count(), 1);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    // The old program is not copied until the download has passed its checks, so a rejected file
    // leaves no copy behind.
    EXPECT_FALSE(QFile::exists(f.path(copyName())));
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_TRUE(f.shell.started.isEmpty());
    EXPECT_FALSE(f.app->closed());
}

// A signed release whose CRC-32 begins with a zero digit, found by varying a comment.
QByteArray programWithLeadingZeroCrc() {
    // About one checksum in sixteen begins with a zero digit, so 4096 different comments are
    // practically sure to give one. A value below 0x10000000 has its first of eight hex digits at
    // zero, such as 0ABCDEF1.
    for (int i = 0; i < 4096; ++i) {
        QByteArray p = signedProgram("#!/bin/sh\n# " + QByteArray::number(i) + "\nexit 0\n", 10);
        if (crcOf(p) < 0x10000000u)
            return p;
    }
    // An empty result means that none was found; LeadingZerosInTheChecksumAreKept stops on it
    // before publishing.
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Files, RejectedDownloads,
    ::testing::Values(Rejection{"LowerCaseChecksum",
                                [](UpdateFixture& f) {
                                    const QByteArray p = signedProgram("#!/bin/sh\n# a\nexit 0\n", 10);
                                    // The number is right and only the case of its letters
                                    // differs: the checksum is compared as text.
                                    f.publish(p, "10", HexDword(crcOf(p)).toLower());
                                }},
                      Rejection{"ChecksumWithoutLeadingZeros",
                                [](UpdateFixture& f) {
                                    const QByteArray p = programWithLeadingZeroCrc();
                                    // QString::number() does not pad, so 0ABCDEF1 is published as
                                    // ABCDEF1, seven digits against the eight of HexDword(). The
                                    // value is equal and the text is not.
                                    f.publish(p, "10", QString::number(crcOf(p), 16).toUpper());
                                }},
                      Rejection{"WrongChecksum",
                                [](UpdateFixture& f) {
                                    const QByteArray p = newProgram();
                                    // Flips the lowest bit, so a checksum ending in 4 is published
                                    // as one ending in 5. The signature is in order, which leaves
                                    // the checksum as the only reason to refuse.
                                    f.publish(p, "10", HexDword(crcOf(p) ^ 1));
                                }},
                      Rejection{"NoSignature",
                                [](UpdateFixture& f) {
                                    const QByteArray p = "#!/bin/sh\nexit 0\n";
                                    // The checksum matches the file, so only the missing signature
                                    // can have it refused.
                                    f.publish(p, "10", HexDword(crcOf(p)));
                                }},
                      Rejection{"SignedByAnotherKey",
                                [](UpdateFixture& f) {
                                    const QByteArray p = signedProgram("#!/bin/sh\nexit 0\n", 10, stranger());
                                    f.publish(p, "10", HexDword(crcOf(p)));
                                }},
                      Rejection{"BodyAlteredAfterSigning",
                                [](UpdateFixture& f) {
                                    QByteArray p = newProgram();
                                    p[2] = 'X';
                                    // The checksum is taken after the byte was changed and
                                    // therefore matches. What no longer fits is the signature,
                                    // made over the original bytes.
                                    f.publish(p, "10", HexDword(crcOf(p)));
                                }},
                      Rejection{"OldReleaseServedAsNew",
                                [](UpdateFixture& f) {
                                    // Properly signed, but as release 9, while the version
                                    // document says 10. A matching checksum and a genuine
                                    // signature do not help if the signed number is a different
                                    // one.
                                    const QByteArray p = signedProgram("#!/bin/sh\nexit 0\n", 9);
                                    f.publish(p, "10", HexDword(crcOf(p)));
                                }},
                      Rejection{"NewerReleaseServedUnderAnotherNumber",
                                [](UpdateFixture& f) {
                                    // A higher signed number is refused as well: 11 offered as 10
                                    // fails just as 9 does, so the two numbers have to be equal.
                                    const QByteArray p = signedProgram("#!/bin/sh\nexit 0\n", 11);
                                    f.publish(p, "10", HexDword(crcOf(p)));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Update, LeadingZerosInTheChecksumAreKept) {
    UpdateFixture f;
    const QByteArray p = programWithLeadingZeroCrc();
    ASSERT_FALSE(p.isEmpty());
    // Makes sure that the program really has the property under test. This is the counterpart of
    // ChecksumWithoutLeadingZeros: with all eight digits published, the same kind of file is
    // accepted.
    ASSERT_TRUE(HexDword(crcOf(p)).startsWith('0'));
    f.publish(p, "10", HexDword(crcOf(p)));
    ASSERT_TRUE(f.createAndCheck());
    ASSERT_TRUE(f.update());
    EXPECT_EQ(readFile(f.path("version")), p);
    EXPECT_EQ(f.shell.started.size(), 1);
}

TEST(Update, WithoutAPublisherKeyNothingIsDownloaded) {
    UpdateFixture f;
    // The missing key does not hold back the offer: the menu item and the balloon appear as usual.
    // The refusal comes with Menu_Update(), as a message in place of the question, so no answer is
    // queued.
    f.config.publicKey.clear();
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(f.createAndCheck());
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_EQ(f.balloons.count, 1);
    f.app->updater().Menu_Update();
    TestApp::pump(50);
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_TRUE(f.dialogs.messages[0].contains(QStringLiteral("не может проверить")));
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_EQ(f.server.requests.size(), 1);
}

TEST(Update, CloseDuringDownloadEndsItQuietly) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    // The stalled body keeps the download open, so that the close below arrives in the middle of
    // it.
    f.server.answer(kProgramPath, {LoopbackHttpServer::Answer::Stall, "#!/bin/sh\n", {}});
    ASSERT_TRUE(f.createAndCheck());
    f.dialogs.yesNoAnswers.push_back(true);
    // Called directly and not through update(), which would wait for the end of the download that
    // this test wants to interrupt.
    f.app->updater().Menu_Update();
    // The close must not come before the download is under way; the second request at the server
    // proves that it is.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return f.server.requests.size() == 2; }));
    f.app->requestClose();
    EXPECT_TRUE(f.app->closed());
    TestApp::pump(50);
    EXPECT_FALSE(f.app->updater().requestRunning());
    EXPECT_FALSE(QFile::exists(f.path("version")));
    // A download ended by the close is not reported as a failed one.
    EXPECT_FALSE(f.log().contains(QStringLiteral("Ошибка загрузки")));
    EXPECT_TRUE(f.shell.started.isEmpty());
}

// ---- the restart, a close in its way, and a disk that takes nothing ----

enum class CloseAt { RestartBox, RestartWait };

// When the close arrives and who asks for it. The expectations are the same for all the cases:
// neither the moment nor the reason may let the restart through.
struct CloseCase {
    const char* name;
    CloseAt at;
    Application::CloseReason reason;
};

class CloseBeforeTheRestart : public ::testing::TestWithParam<CloseCase> {};

// The user closes, the session ends or the remote powers off while the update
// is about to restart: the program closes as usual and no copy starts after it.
TEST_P(CloseBeforeTheRestart, CancelsTheUpdateAndClosesAsUsual) {
    UpdateFixture f;
    const CloseCase c = GetParam();
    // For a close during the wait, 60 seconds keep the restart from coming first. For a close
    // during the box a short wait will do, since the close is already there when the box returns.
    f.updateWaitMs = c.at == CloseAt::RestartWait ? 60000 : 10;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    ASSERT_TRUE(f.createAndCheck());
    f.dialogs.whileShown = [&] {
        // The hook runs before the question is recorded, so the list is still empty for the first
        // dialog and holds one entry by the time of the restart's box.
        if (f.dialogs.questions.isEmpty())
            return; // the question about the notes, not the restart's box
        // During the box the close is requested from inside the dialog. For the wait it is put off
        // by 50 ms, so that the box has returned and the wait is running when it arrives.
        if (c.at == CloseAt::RestartBox)
            f.app->requestClose(c.reason);
        else
            QTimer::singleShot(50, [&] { f.app->requestClose(c.reason); });
    };
    ASSERT_TRUE(f.update());
    // A close that found the restart's wait under way follows it at once.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return f.app->closed(); }));

    EXPECT_TRUE(f.shell.started.isEmpty());
    EXPECT_FALSE(QFile::exists(f.path("version")));
    // Giving up the update leaves the installed program as it was; only the download is removed.
    EXPECT_EQ(readFile(f.path(kProgram)), QByteArray("old program"));
    EXPECT_EQ(f.quitCalls, 1);
    EXPECT_TRUE(f.log().endsWith(QStringLiteral("Программа остановлена.\n"))) << f.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Closes, CloseBeforeTheRestart,
    ::testing::Values(
        CloseCase{"UserDuringTheBox", CloseAt::RestartBox, Application::CloseReason::User},
        CloseCase{"SignalDuringTheBox", CloseAt::RestartBox, Application::CloseReason::Unattended},
        CloseCase{"UserDuringTheWait", CloseAt::RestartWait, Application::CloseReason::User},
        CloseCase{"RemoteDuringTheWait", CloseAt::RestartWait, Application::CloseReason::Unattended}),
    [](const auto& info) { return std::string(info.param.name); });

// The notes come unsigned from the server: they are asked about as text.
TEST(Update, ReleaseNotesAreAskedAboutAsPlainText) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)),
              {QStringLiteral("<b>Жирный</b> <img src=\"http://127.0.0.1:1/x.png\">"), QStringLiteral("2")});
    ASSERT_TRUE(f.createAndCheck());
    f.dialogs.yesNoAnswers.push_back(false);
    f.app->updater().Menu_Update();
    // The markup comes through character for character, neither interpreted nor stripped, and each
    // note ends in a line break.
    EXPECT_EQ(f.dialogs.aboutTexts,
              QStringList{QStringLiteral("<b>Жирный</b> <img src=\"http://127.0.0.1:1/x.png\">\n2\n")});
}

// Something that is no file where the download goes: it is not written to or
// replaced, the user is told the file could not be written, and the attempt
// leaves nothing of its own behind (an empty folder by that name goes).
TEST_P(DownloadInTheWay, IsRefusedAndNothingIsLeftBehind) {
    UpdateFixture f;
    const QByteArray program = newProgram();
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    ASSERT_TRUE(f.createAndCheck());
    const QString version = f.path("version");
    const QString elsewhere = f.path("elsewhere");
    // The obstacle is made after the start, because the start itself clears a leftover "version".
    // An ASSERT inside make() leaves only that function; the wrapper makes the test stop too.
    ASSERT_NO_FATAL_FAILURE(GetParam().make(version, elsewhere));
    ASSERT_TRUE(f.update());

    EXPECT_EQ(f.dialogs.messages, QStringList{cannotWriteFileText(version)});
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка загрузки обновления!\n")));
    EXPECT_TRUE(f.shell.started.isEmpty());
    EXPECT_TRUE(f.menuEnabled());
    // exists() follows a link and is false when its target is gone, so the link itself is asked
    // about separately.
    EXPECT_EQ(QFileInfo::exists(version) || QFileInfo(version).isSymLink(), GetParam().staysAfter);
    if (GetParam().what == InTheWay::FolderWithAFile) {
        EXPECT_TRUE(QFileInfo(version + "/notes.txt").isFile());
    }
    // Where the link may go, the folder it points to must still be there.
    if (GetParam().what == InTheWay::LinkToAFolder) {
        EXPECT_TRUE(QFileInfo(elsewhere).isDir());
    }
}

// The link and the FIFO are the Linux tests'.
INSTANTIATE_TEST_SUITE_P(Things, DownloadInTheWay,
                         ::testing::Values(InTheWayCase{"EmptyFolder", InTheWay::EmptyFolder, false,
                                                        [](const QString& version, const QString&) {
                                                            ASSERT_TRUE(QDir().mkdir(version));
                                                        }},
                                           InTheWayCase{"FolderWithAFile", InTheWay::FolderWithAFile, true,
                                                        [](const QString& version, const QString&) {
                                                            // Unlike the empty folder, one that holds a file is
                                                            // expected to stay, with the file still in it.
                                                            ASSERT_TRUE(QDir().mkdir(version));
                                                            ASSERT_TRUE(
                                                                writeFile(version + "/notes.txt", "mine"));
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
    const char* name;
    bool selfUpdate;
};

class LeftoverDownload : public ::testing::TestWithParam<CopyCase> {};

// Only a copy that updates itself has update files in its folder; an
// installed copy (say, /usr/bin) leaves a file named "version" there alone.
TEST_P(LeftoverDownload, IsClearedOnlyByACopyThatUpdatesItself) {
    UpdateFixture f;
    f.route = GetParam().selfUpdate ? UpdateRoute::Self : UpdateRoute::PackageManager;
    // Written before create(), since it is the start of the program that clears the leftover.
    ASSERT_TRUE(writeFile(f.path("version"), "someone else's file"));
    f.create();
    // Portable: selfUpdate is true, so the file must be gone. Installed: it is false, so the file
    // must still exist.
    EXPECT_EQ(QFile::exists(f.path("version")), !GetParam().selfUpdate);
}

INSTANTIATE_TEST_SUITE_P(Copies, LeftoverDownload,
                         ::testing::Values(CopyCase{"Portable", true}, CopyCase{"Installed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A close (a logout's SIGTERM) that arrives while a handler waits for a device
// call: the call keeps the event loop running, and the close must count it as a
// wait like any other, so the handler still puts back what it changed.
#include "radio/RadioFixture.h"

#include "scan/BandScan.h"
#include "schedule/Schedule.h"

#include <QTimer>
#include <ostream>

namespace {

class CloseInsideACall : public RadioAppTest {
protected:
    // Ends the program, once, from inside the device call that `when` picks.
    void closeInside(std::function<bool(const FeatureReport&)> when) {
        sim().onRequest = [this, when = std::move(when)](const FeatureReport& rq) {
            if (m_asked || !when(rq))
                return;
            m_asked = true;
            app().requestClose(Application::CloseReason::Unattended);
        };
    }
    bool m_asked = false;
};

} // namespace

TEST_F(CloseInsideACall, TheBandScanStillPutsTheSoundAndTheChannelBack) {
    attach();
    setRegister(REG_CHANNEL, static_cast<std::uint16_t>(0x8800 | 754));
    setRegister(REG_AUDIO, 0x0208);
    radio().setVolumeDetached(8);
    sim().clearRequests();
    int requests = 0;
    closeInside([&](const FeatureReport&) { return ++requests == 40; });
    app().bandScan().run(0, 880, BandScan::kStep100kHz);

    ASSERT_TRUE(m_asked);
    EXPECT_EQ(app().bandScan().end(), BandScan::End::Closing);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
    // The receiver keeps playing what the user listened to, at the user's level.
    EXPECT_EQ(sim().channel(), 754);
    EXPECT_EQ(sim().volume(), 8);
}

// The schedule fades the sound out before it switches; a close during the fade
// leaves the user's level in the tuner, the record and the EEPROM.
TEST_F(CloseInsideACall, TheScheduleFadePutsTheUsersVolumeBack) {
    attach();
    radio().setVolume(8);
    const std::uint8_t userLevel = sim().eeprom[EE_VOLUME];
    ASSERT_EQ(userLevel, 8);
    QFile shd(ta.dir() + "/Velkor.shd");
    ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
    shd.write("**.**.**** * **:**:** STATION=300,3,100\r\n");
    shd.close();
    sim().clearRequests();
    // The fade's third step (8 → 7 → 6 → 5) is being written when the close comes.
    closeInside([this](const FeatureReport& rq) {
        return rq[1] == 0x0A && rq[2] == REG_AUDIO && (rq[4] & 0x0F) == 5;
    });
    app().schedule().check();

    ASSERT_TRUE(m_asked);
    ASSERT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
    EXPECT_EQ(volumesWritten().back(), 8);
    EXPECT_EQ(sim().volume(), 8);
    EXPECT_EQ(sim().eeprom[EE_VOLUME], 8);
    EXPECT_EQ(sim().recordVolume, 8);
    EXPECT_NE(sim().channel(), 300); // the line never applied
}

// Once a schedule line has reached its tune, a close in what is left of it (the
// tune itself, a step of the climb, the pause between two steps) leaves the
// receiver at the level the line was going to: in the tuner, the record and
// the EEPROM.
namespace {

enum class LinePart { Tune, ClimbStep, BetweenClimbSteps };

struct LinePartCase {
    const char* name;
    LinePart part;
};

void PrintTo(const LinePartCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseInAScheduleLine : public CloseInsideACall, public ::testing::WithParamInterface<LinePartCase> {};

bool writes(const FeatureReport& rq, std::uint8_t reg) {
    return rq[1] == command::WriteI2c && rq[2] == reg;
}

} // namespace

TEST_P(CloseInAScheduleLine, LeavesTheLinesLevel) {
    const LinePart part = GetParam().part;
    attach();
    radio().setVolume(5);
    QFile shd(ta.dir() + "/Velkor.shd");
    ASSERT_TRUE(shd.open(QIODevice::WriteOnly));
    shd.write("**.**.**** * **:**:** STATION=300,8,100\r\n");
    shd.close();
    sim().clearRequests();
    bool tuned = false;
    closeInside([&tuned, part](const FeatureReport& rq) {
        tuned = tuned || writes(rq, REG_CHANNEL);
        switch (part) {
        case LinePart::Tune:
            return writes(rq, REG_CHANNEL);
        case LinePart::ClimbStep:
            return tuned && writes(rq, REG_AUDIO) && (rq[4] & 0x0F) == 2;
        case LinePart::BetweenClimbSteps:
            break;
        }
        return false;
    });
    if (part == LinePart::BetweenClimbSteps) {
        // Half a pace after the climb's second step has been stored.
        sim().onMemoryChanged = [this, &tuned] {
            if (m_asked || !tuned || sim().eeprom[EE_VOLUME] != 2)
                return;
            m_asked = true;
            QTimer::singleShot(50, &app(),
                               [this] { app().requestClose(Application::CloseReason::Unattended); });
        };
    }
    app().schedule().check();

    ASSERT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
    ASSERT_TRUE(m_asked);
    EXPECT_EQ(sim().channel(), 300);
    EXPECT_EQ(sim().volume(), 8);
    EXPECT_EQ(int(sim().recordVolume), 8);
    EXPECT_EQ(int(sim().eeprom[EE_VOLUME]), 8);
    EXPECT_EQ(radio().volume(), 8);
}

INSTANTIATE_TEST_SUITE_P(Parts, CloseInAScheduleLine,
                         ::testing::Values(LinePartCase{"TheTune", LinePart::Tune},
                                           LinePartCase{"AClimbStep", LinePart::ClimbStep},
                                           LinePartCase{"BetweenClimbSteps", LinePart::BetweenClimbSteps}),
                         [](const ::testing::TestParamInfo<LinePartCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// A receiver that answers, but each call only after 900 ms of the program's
// clock (a busy USB device).
class CloseWithASlowReceiver : public RadioAppTest {
protected:
    CloseWithASlowReceiver() : RadioAppTest(Pauses::Jump) {}
    static constexpr quint32 kSlowMs = 900;
};

} // namespace

// A close during the mute fade: the fade jumps to its end level, which takes
// several commands. What the close still sends the receiver fits one budget
// from the close's start; what does not fit is left out and said once in the
// log, and the settings are saved all the same.
TEST_F(CloseWithASlowReceiver, EndsWithinTheBudgetAndStillSavesTheSettings) {
    ta.enableLog();
    attach();
    radio().setVolume(8);
    stations().setEntry(7, QStringLiteral("Утро"), 754);
    sim().clearRequests();
    bool asked = false;
    quint32 closedAt = 0;
    quint32 quitAt = 0;
    ta.onQuit = [&] { quitAt = clock().tickMs(); };
    // The close comes while the fade's second step is being written; from then
    // on every call is slow, that one included.
    sim().onRequest = [&](const FeatureReport& rq) {
        if (!asked && rq[1] == command::WriteI2c && rq[2] == REG_AUDIO && (rq[4] & 0x0F) == 6) {
            asked = true;
            closedAt = clock().tickMs();
            app().requestClose(Application::CloseReason::Unattended);
        }
        if (asked)
            m_jumpingClock.skip(kSlowMs);
    };
    QTimer::singleShot(0, &radio(), [this] { radio().volumeMute(); });
    ASSERT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));

    ASSERT_TRUE(asked);
    EXPECT_LE(quitAt - closedAt, ReceiverLink::kCloseBudgetMs);
    const QString log = ta.logText();
    EXPECT_EQ(log.count(QString::fromUtf8(kCloseSkipped)), 1) << log.toStdString();
    // What was left out was never tried: no error and no silent receiver is
    // said of it.
    const QString afterSkip = log.mid(log.indexOf(QString::fromUtf8(kCloseSkipped)));
    EXPECT_FALSE(afterSkip.contains(QStringLiteral("Ошибка"))) << log.toStdString();
    EXPECT_FALSE(afterSkip.contains(QStringLiteral("не отвечает"))) << log.toStdString();
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("Программа остановлена."))) << log.toStdString();
    const QString ini = ta.iniText();
    EXPECT_TRUE(ini.contains(QStringLiteral("NAME_7=Утро\n"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("FREQ_7=754\n"))) << ini.toStdString();
}

// A close (a logout's SIGTERM) that arrives while a handler waits for a device
// call: the call keeps the event loop running, and the close must count it as a
// wait like any other, so the handler still puts back what it changed.
#include "radio/RadioFixture.h"

#include "scan/BandScan.h"
#include "schedule/Schedule.h"

#include <QTimer>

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

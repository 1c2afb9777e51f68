/*
 * Drives the Mpris object the way a media controller would: calls and property reads go over the
 * session bus from a second connection, while the test moves the radio and stations of a TestApp
 * underneath. Service and client share one thread, so each wait has to keep the event loop
 * running, through callAndWait for replies and TestApp::pumpUntil for effects and signals.
 * ChangeRecorder keeps the announced property changes, which lets a test compare what was
 * announced with what a read returns. main insists on a session bus address and sets platform and
 * locale before the tests start.
 */
#include "desktop/Mpris.h"

#include "support/TestApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One service and one object path answer for three interfaces: the root, the player, and the
// standard one through which properties are read, set and announced.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.velkor");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A second connection to the private bus: everything goes through the bus
// daemon, as it does for playerctl.
QDBusConnection client() {
    // Asking again under the same name gives the connection already open, so calls, subscriptions
    // and their removal share one client.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
}

// Sends without blocking and spins a local loop until the reply is in. A blocking call would stop
// the very thread that has to answer it. After 5000 ms the call finishes with an error reply, so
// the loop ends even when nobody answers.
QDBusMessage callAndWait(const QDBusMessage& call) {
    QDBusPendingCallWatcher pending(client().asyncCall(call, 5000));
    QEventLoop loop;
    QObject::connect(&pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The reply may be in already, and then there is nothing to wait for.
    if (!pending.isFinished())
        loop.exec();
    return pending.reply();
}

QDBusMessage invoke(const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    call.setArguments(args);
    return callAndWait(call);
}

// Reads a property with the standard Get call, whose reply wraps the value in a D-Bus variant that
// is taken off here.
QVariant property(const QString& interface, const QString& name) {
    const QDBusMessage reply = invoke(kProperties, QStringLiteral("Get"), {interface, name});
    // Not fatal, because the fatal form cannot be used in a function that returns a value. It
    // matters all the same: a failed read can give an invalid QVariant, which a caller would see
    // as false or an empty string.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << name.toStdString() << ": " << reply.errorMessage().toStdString();
    if (reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
}

// A map nested in a variant arrives from the bus still packed as a QDBusArgument and has to be
// streamed out; toMap() alone would give an empty map.
QVariantMap metadataOf(const QVariant& value) {
    QVariantMap map;
    if (value.canConvert<QDBusArgument>())
        qvariant_cast<QDBusArgument>(value) >> map;
    else
        map = value.toMap();
    return map;
}

// Every PropertiesChanged the player sends, as the client hears it.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    // Only what is announced from here on is recorded, so a recorder has to exist before the
    // action it watches. The slot is matched by its text at run time, so a change to the signature
    // of changed() must be repeated here and in the destructor; the compiler will not notice a
    // difference.
    ChangeRecorder() {
        client().connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(changed(QString, QVariantMap, QStringList)));
    }
    ~ChangeRecorder() override {
        client().disconnect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                            SLOT(changed(QString, QVariantMap, QStringList)));
    }
    // The last value announced for `name`, invalid when none was.
    QVariant last(const QString& name) const {
        // Changes are kept in order of arrival, so the last match is the newest value; a signal
        // that does not mention the name leaves the earlier one standing.
        QVariant value;
        for (const QVariantMap& change : changes) {
            if (change.contains(name))
                value = change.value(name);
        }
        return value;
    }
    // One map per signal, holding just the properties that signal announced, not the player's full
    // state.
    std::vector<QVariantMap> changes;

public slots:
    // The unnamed list holds properties announced as changed without a value. It is ignored, so
    // last() sees only changes that carry the value with them.
    void changed(const QString& interface, const QVariantMap& props, const QStringList&) {
        // The signal is shared by the interfaces of the object and names the one it speaks for;
        // the root's changes are not the player's.
        if (interface == kPlayer)
            changes.push_back(props);
    }
};

class MprisTest : public ::testing::Test {
protected:
    // Raise only counts here, while Quit goes to the application's real close.
    void SetUp() override {
        Application& velkor = app.app();
        mpris = std::make_unique<Mpris>(
            velkor.services(), velkor.radio(), velkor.stations(), [this] { ++raised; },
            [&velkor] { velkor.requestClose(Application::CloseReason::User); });
        // As the program wires it.
        QObject::connect(&velkor, &Application::closingStarted, mpris.get(), &Mpris::unregister);
        // A fatal failure in SetUp keeps the test body from running against a player that is not
        // on the bus.
        ASSERT_TRUE(mpris->registerOn(QDBusConnection::sessionBus()));
    }
    // Drops the player while the application it works on and the counter its raise callback uses
    // are both still there.
    void TearDown() override { mpris.reset(); }

    // Brings the receiver in with two known stations, channel 200 in the first place and 300 in
    // the seventh, and the sound at level 6. The tests below count on these numbers.
    void plugSounding() {
        app.plug();
        ASSERT_TRUE(app.radio().connected());
        // After the arrival, which reads the presets into the table.
        app.stations().setEntry(0, QStringLiteral("Первая"), 200);
        app.stations().setEntry(6, QStringLiteral("Шестая"), 300);
        app.radio().setVolume(6);
        TestApp::pump();
    }

    TestApp app;
    std::unique_ptr<Mpris> mpris;
    int raised = 0;
};

TEST_F(MprisTest, RootInterfaceNamesTheProgramAndRaisesAndQuits) {
    EXPECT_EQ(property(kRoot, "Identity").toString(), "Velkor");
    EXPECT_EQ(property(kRoot, "DesktopEntry").toString(), "velkor");
    EXPECT_TRUE(property(kRoot, "CanRaise").toBool());
    EXPECT_TRUE(property(kRoot, "CanQuit").toBool());
    EXPECT_FALSE(property(kRoot, "HasTrackList").toBool());

    // The reply says only that the call was taken; the effect is waited for separately.
    EXPECT_EQ(invoke(kRoot, "Raise").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(TestApp::pumpUntil([this] { return raised == 1; }));

    // Quit has to come last: the start of the close unregisters the player, and later calls would
    // find nobody.
    EXPECT_EQ(invoke(kRoot, "Quit").type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(TestApp::pumpUntil([this] { return app.app().closed(); }));
    EXPECT_EQ(app.quitCalls, 1);
}

TEST_F(MprisTest, WithoutReceiverThePlayerIsStoppedAndTakesNoControl) {
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Stopped");
    for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanControl", "CanSeek"})
        EXPECT_FALSE(property(kPlayer, name).toBool()) << name;

    // Sent in spite of the answers above, since a client may ignore them; the pause then gives a
    // wrongly accepted call time to show.
    invoke(kPlayer, "Next");
    invoke(kPlayer, "PlayPause");
    TestApp::pump(50);
    EXPECT_EQ(app.radio().channel(), 0);
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Stopped");
}

TEST_F(MprisTest, ArrivalEnablesControlAndIsAnnounced) {
    // Made before the plug, so that the arrival's own announcements are caught.
    ChangeRecorder recorder;
    plugSounding();
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Playing");
    for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanControl"})
        EXPECT_TRUE(property(kPlayer, name).toBool()) << name;
    EXPECT_FALSE(property(kPlayer, "CanSeek").toBool());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return recorder.last("CanControl").isValid(); }));
    EXPECT_TRUE(recorder.last("CanControl").toBool());
    EXPECT_TRUE(TestApp::pumpUntil([&] { return recorder.last("PlaybackStatus").toString() == "Playing"; }));

    app.unplug();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return recorder.last("PlaybackStatus").toString() == "Stopped"; }));
    EXPECT_FALSE(recorder.last("CanControl").toBool());
}

// A band scan holds the radio: the player says it cannot be controlled, and
// takes control again at the sweep's end.
TEST_F(MprisTest, ABandScanTakesTheControlsForItsTime) {
    ChangeRecorder recorder;
    plugSounding();
    // Waits for the announced true first. An invalid value also reads as false, so without this
    // the wait for the scan's false could pass before anything was announced.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return recorder.last("CanControl").toBool(); }));
    app.radio().holdForScan(true);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !recorder.last("CanControl").toBool(); }));
    for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanControl"})
        EXPECT_FALSE(property(kPlayer, name).toBool()) << name;
    const int channel = app.radio().channel();
    invoke(kPlayer, "Next");
    invoke(kPlayer, "PlayPause");
    TestApp::pump(50);
    EXPECT_EQ(app.radio().channel(), channel);
    // The hold takes away the controls, not the sound, so the status must not fall to Paused or
    // Stopped.
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Playing");

    app.radio().holdForScan(false);
    EXPECT_TRUE(TestApp::pumpUntil([&] { return recorder.last("CanControl").toBool(); }));
    EXPECT_TRUE(property(kPlayer, "CanGoNext").toBool());
}

TEST_F(MprisTest, PlayPauseStopAndPlayFollowTheMute) {
    plugSounding();
    ChangeRecorder recorder;

    invoke(kPlayer, "PlayPause");
    ASSERT_TRUE(TestApp::pumpUntil([&] { return recorder.last("PlaybackStatus").toString() == "Paused"; }));
    // Paused is a muted radio: the volume is 0, and the level to return to is remembered.
    EXPECT_EQ(app.radio().volume(), 0);
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Paused");

    // Pause and Stop on a muted radio leave it muted; Play brings the sound back.
    invoke(kPlayer, "Pause");
    invoke(kPlayer, "Stop");
    TestApp::pump(50);
    EXPECT_EQ(app.radio().volume(), 0);
    invoke(kPlayer, "Play");
    // Both conditions are needed: the level and the end of the fade are separate, and a call sent
    // while the controls are disabled would be refused.
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return app.radio().volume() == 6 && app.radio().audioControlsEnabled(); }));
    EXPECT_EQ(recorder.last("PlaybackStatus").toString(), "Playing");

    // Play on a sounding radio changes nothing; Stop mutes it.
    invoke(kPlayer, "Play");
    TestApp::pump(50);
    EXPECT_EQ(app.radio().volume(), 6);
    invoke(kPlayer, "Stop");
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return app.radio().volume() == 0 && app.radio().audioControlsEnabled(); }));
    EXPECT_EQ(recorder.last("PlaybackStatus").toString(), "Paused");
}

// Calls that arrive while a mute fade runs are refused, as the window's mute
// label is while it is disabled: the user's level is never lost to a fade
// started from the middle of another.
TEST_F(MprisTest, CallsDuringAFadeAreRefusedAndTheUsersLevelIsKept) {
    plugSounding();
    // High enough for the fade to pass through 12 on its way to 0, which is where the second call
    // is placed.
    app.radio().setVolume(15);
    TestApp::pump();

    // A second toggle arrives while the first one's fade is on its way down.
    QObject context;
    bool secondSent = false;
    // Acts once, at level 12, and only while the audio controls are disabled, which is the sign
    // that a fade is running.
    QObject::connect(&app.radio(), &Radio::volumeChanged, &context, [&](int volume) {
        if (volume != 12 || secondSent || app.radio().audioControlsEnabled())
            return;
        secondSent = true;
        // Put off to the event loop, because invoke() runs a loop of its own and should not do so
        // inside the radio's signal.
        QTimer::singleShot(0, &context, [] { invoke(kPlayer, "PlayPause"); });
    });
    invoke(kPlayer, "PlayPause");
    // Without secondSent this could pass on a fade that never met the second call.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return secondSent && app.radio().audioControlsEnabled(); }));
    TestApp::pump(100);
    ASSERT_TRUE(app.radio().audioControlsEnabled());
    EXPECT_EQ(app.radio().volume(), 0);

    // Coming back to 15 and not to 12 shows that the refused call did not overwrite the remembered
    // level.
    invoke(kPlayer, "PlayPause");
    ASSERT_TRUE(
        TestApp::pumpUntil([&] { return app.radio().volume() == 15 && app.radio().audioControlsEnabled(); }));
}

TEST_F(MprisTest, VolumeMapsOntoTheSixteenLevelsBothWays) {
    plugSounding();
    EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), 6.0 / 15);

    struct Case {
        double set;
        int level;
    };
    // The level is the volume times 15, rounded and held to 0 to 15: 0.5 gives 7.5 and so 8, 0.2
    // gives 3, and 2.0 and -1.0 end at the limits. Neighbouring rows, and the starting 6, differ
    // in level on purpose, since each round waits for a fresh announcement and an unchanged level
    // need not cause one.
    for (const Case c :
         {Case{1.0, 15}, Case{0.5, 8}, Case{0.0, 0}, Case{2.0, 15}, Case{-1.0, 0}, Case{0.2, 3}}) {
        ChangeRecorder recorder;
        const QDBusMessage reply =
            invoke(kProperties, QStringLiteral("Set"),
                   {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(c.set))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_TRUE(TestApp::pumpUntil([&] { return app.radio().volume() == c.level; })) << c.set;
        // Reads back the level's own fraction, not the number that was set: after 0.5 it is 8 /
        // 15.
        EXPECT_DOUBLE_EQ(property(kPlayer, "Volume").toDouble(), c.level / 15.0) << c.set;
        EXPECT_TRUE(TestApp::pumpUntil([&] { return recorder.last("Volume").isValid(); })) << c.set;
    }
}

TEST_F(MprisTest, NextAndPreviousRunTheStationSwitchAndAnnounceTheStation) {
    plugSounding();
    app.radio().setChannel(123);
    TestApp::pump();
    // A channel that is no station is named by its frequency.
    QVariantMap meta = metadataOf(property(kPlayer, "Metadata"));
    const QString frequency = channelToText(123);
    EXPECT_EQ(meta.value("xesam:title").toString(), frequency + " МГц");
    EXPECT_EQ(meta.value("xesam:album").toString(), frequency);
    // The track id is an object path and stands for the channel: another channel must give another
    // id, and a return to the channel the old one.
    const QString firstId = qvariant_cast<QDBusObjectPath>(meta.value("mpris:trackid")).path();
    EXPECT_FALSE(firstId.isEmpty());

    ChangeRecorder recorder;
    invoke(kPlayer, "Next");
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 200; }));
    ASSERT_TRUE(TestApp::pumpUntil([&] { return recorder.last("Metadata").isValid(); }));
    meta = metadataOf(recorder.last("Metadata"));
    EXPECT_EQ(meta.value("xesam:title").toString(), "Первая");
    EXPECT_EQ(meta.value("xesam:album").toString(), channelToText(200));
    const QString stationId = qvariant_cast<QDBusObjectPath>(meta.value("mpris:trackid")).path();
    EXPECT_NE(stationId, firstId);
    EXPECT_EQ(metadataOf(property(kPlayer, "Metadata")).value("xesam:title").toString(), "Первая");

    // From the first preset the step back wraps to the last of the user's own stations.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app.stations().switchEnabled(); }));
    invoke(kPlayer, "Previous");
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app.radio().channel() == 300; }));
    // Waits for the title itself, because the recorder still holds the Metadata of the step
    // before.
    EXPECT_TRUE(TestApp::pumpUntil(
        [&] { return metadataOf(recorder.last("Metadata")).value("xesam:title").toString() == "Шестая"; }));

    // The same channel gives the same id again.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return app.stations().switchEnabled(); }));
    app.radio().setChannel(200);
    TestApp::pump();
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(metadataOf(property(kPlayer, "Metadata")).value("mpris:trackid"))
                  .path(),
              stationId);
}

TEST_F(MprisTest, TheNameIsFreeAgainOnceTheCloseBegins) {
    app.app().requestClose();
    // No wait is needed after the close request: with the name given up, the bus itself answers
    // the call with an error.
    const QDBusMessage reply = invoke(kRoot, "Raise");
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
}

} // namespace

#include "MprisTest.moc"

int main(int argc, char** argv) {
    // Ends with a failure code, so a run without a bus cannot pass for a good one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        fprintf(stderr, "no private session bus; run under dbus-run-session\n");
        return 1;
    }
    // Has to be set before the QApplication is made, which picks its platform then; offscreen lets
    // the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keeps the tests from depending on the locale of the machine they run on.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Widgets: the tray's balloons need a window.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A write that goes well says so in a short balloon, when messages are wanted;
// one that fails says nothing of the kind.
#include "radio/RadioFixture.h"

#include "stations/ReceiverBackup.h"
#include "stations/StationTransfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Each case performs one user action that writes something, then checks what the program says
// about it. The table at the end pairs an action with its expected balloon; the single test body
// attaches the receiver, sets the message switch, runs the action and compares balloon counts. The
// actions are lambdas outside the fixture, so they work through its public methods. The forward
// declaration lets the case struct name the fixture before it is defined.
class ConfirmationTest;

struct ConfirmCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    bool messages;                              // "system messages" on
    std::function<void(ConfirmationTest&)> act; // what the user does
    QString balloon;                            // the word said, empty for none
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfirmationTest : public RadioAppTest, public ::testing::WithParamInterface<ConfirmCase> {
public:
    void writePresets(const QString& text) {
        // The same text goes into every preset, so a bad one such as "120" spoils them all.
        for (int k = 0; k < StationBook::PresetCount; ++k)
            stations().setPresetText(k, text);
        stations().presetsSave();
    }
    void exportTo(const QString& name) {
        stations().setEntry(6, QStringLiteral("Маяк"), 754);
        stations().setEntry(7, QStringLiteral("Джаз"), 480);
        // The answer is queued before the export asks for a file; a null string stands for a
        // cancelled dialog.
        ta.dialogs.fileNames.push_back(name.isEmpty() ? QString() : ta.dir() + "/" + name);
        app().stationTransfer().exportStations();
    }
    void saveMemoryTo(const QString& name) {
        ta.dialogs.fileNames.push_back(ta.dir() + "/" + name);
        app().receiverBackup().saveMemory();
    }
    SimulatedReceiver& receiver() { return sim(); }
};

TEST_P(ConfirmationTest, SaysAGoodWriteOnlyWhenMessagesAreWanted) {
    const ConfirmCase& c = GetParam();
    attach();
    app().services().setShowMessages(c.messages);
    // Counted after the attach, so a balloon shown while attaching cannot be taken for the
    // action's own.
    const int before = ta.balloons.count;

    c.act(*this);

    if (c.balloon.isEmpty()) {
        EXPECT_EQ(ta.balloons.count, before) << ta.balloons.last.text.toStdString();
        return;
    }
    // Exactly one more, so the last balloon examined below is the one this action raised.
    ASSERT_EQ(ta.balloons.count, before + 1);
    EXPECT_EQ(ta.balloons.last.text, c.balloon);
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btInfo);
    EXPECT_TRUE(ta.dialogs.messages.isEmpty()) << "no box to click away";
}

INSTANTIATE_TEST_SUITE_P(
    Writes, ConfirmationTest,
    ::testing::Values(
        ConfirmCase{"presets_written", true, [](ConfirmationTest& t) { t.writePresets("101,7"); },
                    QStringLiteral("Радиостанции 1-6 записаны в приёмник.")},
        ConfirmCase{"presets_refused_text", true, [](ConfirmationTest& t) { t.writePresets("120"); }, {}},
        ConfirmCase{"presets_receiver_gone",
                    true,
                    [](ConfirmationTest& t) {
                        // Set inside the action, after the attach: the program starts with a
                        // working receiver and loses it just before the save.
                        t.receiver().unplugged = true;
                        t.writePresets("101,7");
                    },
                    {}},
        ConfirmCase{"presets_messages_off", false, [](ConfirmationTest& t) { t.writePresets("101,7"); }, {}},
        ConfirmCase{"stations_exported", true, [](ConfirmationTest& t) { t.exportTo("out.csv"); },
                    QStringLiteral("Станций сохранено: 2, файл out.csv.")},
        ConfirmCase{"export_cancelled", true, [](ConfirmationTest& t) { t.exportTo({}); }, {}},
        ConfirmCase{
            "export_unwritable", true, [](ConfirmationTest& t) { t.exportTo("no/such/out.csv"); }, {}},
        ConfirmCase{"export_messages_off", false, [](ConfirmationTest& t) { t.exportTo("out.csv"); }, {}},
        ConfirmCase{"memory_saved", true, [](ConfirmationTest& t) { t.saveMemoryTo("memory.txt"); },
                    QStringLiteral("Память приёмника сохранена, файл memory.txt.")}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

} // namespace

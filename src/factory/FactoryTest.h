#pragma once

#include "factory/ProductionRecord.h"
#include "platform/Services.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class Radio;

// The production line's test of one receiver: it writes the EEPROM defaults,
// checks the tuner chip, writes the device ID and shows the result as the
// panel's colour; in the production-line mode every run adds a line to the
// production record. It holds the test panel's state (colour, the button's
// enabled state, the ID text, the two check boxes, the counts) and announces
// every change; the window mirrors it.
class FactoryTest : public QObject {
    Q_OBJECT
public:
    // The panel shows the last run's result: yellow before the first run and
    // while one runs.
    enum class Colour { Yellow, Green, Red };

    FactoryTest(Services& services, Radio& radio, const QString& recordPath, QObject* parent = nullptr);

    // ---- the panel ----
    Colour colour() const { return m_colour; }
    // Enabled while a receiver is attached and no run is going on.
    bool runEnabled() const { return m_attached && !m_running; }
    bool running() const { return m_running; }
    // The device ID for the next receiver, as the user typed it.
    QString idText() const { return m_idText; }
    void setIdText(const QString& text);
    // The ID field flashes red when its text is not a number.
    Tint idTint() const { return m_idTint; }
    // "запись ID": whether a run writes the device ID.
    bool saveId() const { return m_saveId; }
    void setSaveId(bool on);
    // AUTOTEST: whether each arrival runs the test.
    bool autoTest() const { return m_autoTest; }
    void setAutoTest(bool on);
    // Units that passed and failed since the program started.
    int passedCount() const { return m_passed; }
    int failedCount() const { return m_failed; }

    QString recordPath() const { return m_record.path(); }

    // ---- the runs ----
    // A click on "Запуск теста". An arrival may ask for a run while one is
    // going on; it comes right after that one ends.
    void testRun();
    // An arrival or removal has been handled: the button follows the receiver.
    void receiverHandled();
    // The end of an arrival handled while no receiver was attached: with
    // AUTOTEST on, in the production-line mode, the test runs.
    void arrivalHandled();

    // The device ID a text names: decimal or hexadecimal (after "0x", "x" or
    // "$") whole-number text, any 32-bit value.
    static std::optional<std::uint32_t> deviceIdFromText(const QString& text);

signals:
    void colourChanged(FactoryTest::Colour colour);
    void runEnabledChanged(bool enabled);
    void idTextChanged(const QString& text);
    void idTintChanged(Tint tint);
    void saveIdChanged(bool on);
    void autoTestChanged(bool on);
    void countsChanged(int passed, int failed);

private:
    // What one run found; the record's line is made of it.
    struct Outcome {
        ProductionRecord::Entry entry;
        bool invalidId = false;
    };
    void runOnce();
    void work(Outcome& out);
    bool writeCells(int from, int to);
    void finish(Outcome& out);
    void setColour(Colour colour);
    void setRunning(bool on);
    void setIdTint(Tint tint);
    void writeRecord(const ProductionRecord::Entry& entry);

    Services& m_services;
    Radio& m_radio;
    ProductionRecord m_record;
    Colour m_colour = Colour::Yellow;
    bool m_attached = false;
    bool m_running = false;
    bool m_runAsked = false;
    QString m_idText = QStringLiteral("0x00000001");
    Tint m_idTint = Tint::Normal;
    bool m_saveId = true;
    bool m_autoTest = false;
    int m_passed = 0;
    int m_failed = 0;
    bool m_recordErrorShown = false;
};

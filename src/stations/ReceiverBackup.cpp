// The receiver's settings cells to a file and back.
#include "stations/ReceiverBackup.h"

#include "platform/Dialogs.h"
#include "platform/ReadFile.h"
#include "platform/SaveFile.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

QString fileFilter() {
    return QCoreApplication::translate("ReceiverBackup", "Память приёмника (*.txt);;Все файлы (*)");
}
const QByteArray kFirstLine = QByteArrayLiteral("Velkor receiver memory");

// The whole trimmed text has to parse: empty text, stray characters or a number too big for
// unsigned clear `ok`. With max 255, "255" gives 255 and "256" gives nullopt, so callers can
// narrow the result without losing bits.
std::optional<unsigned> number(const QString& text, int base, unsigned max) {
    bool ok = false;
    const unsigned value = text.trimmed().toUInt(&ok, base);
    if (!ok || value > max)
        return std::nullopt;
    return value;
}

} // namespace

namespace {

QString mhzText(std::uint32_t channel) {
    return QCoreApplication::translate("ReceiverBackup", "%1 МГц").arg(channelToText(channel));
}

QString byName(int value, const QStringList& names) {
    // A byte with no name is shown as its number, so a bass cell holding 7 against four names
    // reads "7" instead of indexing past the list.
    return value < names.size() ? names[value] : QString::number(value);
}

// The settings the copy holds, each over the cells it takes, in cell order.
struct MemorySetting {
    int firstCell;
    int cells; // 1, or 2 for a channel kept low byte first
    QString name;
    QString (*text)(int value);
};

// The confirmation text and the names in the failure message both come from this table. A changed
// cell that no row covers would still be written by restoreMemory(), but would get no line in the
// confirmation. The list is built anew on each call, so the names are translated at that moment.
std::vector<MemorySetting> memorySettings() {
    // Inside this function the lambda hides the parser number() above. None of the lambdas here
    // may capture anything, because `text` is a plain function pointer.
    const auto number = [](int value) { return QString::number(value); };
    const auto frequency = [](int value) { return mhzText(static_cast<std::uint32_t>(value)); };
    std::vector<MemorySetting> settings{
        {EE_VOLUME, 1, QCoreApplication::translate("ReceiverBackup", "громкость"), number},
        {EE_CHANNEL_LOW, 2, QCoreApplication::translate("ReceiverBackup", "канал при включении"), frequency},
    };
    // Presets count from 0 in the code and from 1 for the user: k = 0 is shown as preset 1, k = 5
    // as preset 6.
    for (int k = 0; k < 6; ++k)
        settings.push_back({presetCell(k), 2,
                            QCoreApplication::translate("ReceiverBackup", "пресет %1").arg(k + 1),
                            frequency});
    settings.push_back(
        {EE_BASS_BOOST, 1, QCoreApplication::translate("ReceiverBackup", "усиление басов"), [](int value) {
             return byName(value, {QCoreApplication::translate("ReceiverBackup", "отключено"),
                                   QCoreApplication::translate("ReceiverBackup", "низкое"),
                                   QCoreApplication::translate("ReceiverBackup", "среднее"),
                                   QCoreApplication::translate("ReceiverBackup", "высокое")});
         }});
    settings.push_back(
        {EE_MONO, 1, QCoreApplication::translate("ReceiverBackup", "моно/стерео"), [](int value) {
             return byName(value, {QCoreApplication::translate("ReceiverBackup", "стерео"),
                                   QCoreApplication::translate("ReceiverBackup", "моно")});
         }});
    settings.push_back({EE_SPARE, 1, QCoreApplication::translate("ReceiverBackup", "резерв"), number});
    settings.push_back(
        {EE_SNR_THRESHOLD, 1, QCoreApplication::translate("ReceiverBackup", "порог SNR"), number});
    settings.push_back(
        {EE_RSSI_THRESHOLD, 1, QCoreApplication::translate("ReceiverBackup", "порог RSSI"), number});
    return settings;
}

// Gives one number per setting, whether it takes one cell or two, so callers can compare and print
// settings without knowing their width.
int settingValue(const ReceiverMemory& memory, const MemorySetting& setting) {
    if (setting.cells == 1)
        return memory.cell(setting.firstCell);
    return bytesToChannel(memory.cell(setting.firstCell), memory.cell(setting.firstCell + 1));
}

// The end is exclusive: a two-cell setting starting at cell 10 covers 10 and 11, not 12.
bool covers(const MemorySetting& setting, int cell) {
    return cell >= setting.firstCell && cell < setting.firstCell + setting.cells;
}

} // namespace

// Whole settings are compared, not cells: a channel whose two bytes both differ gives one line,
// and equal settings give none.
QStringList receiverMemoryChanges(const ReceiverMemory& now, const ReceiverMemory& saved) {
    QStringList lines;
    for (const MemorySetting& setting : memorySettings()) {
        const int from = settingValue(now, setting);
        const int to = settingValue(saved, setting);
        // The three texts go in through a single arg() call, so a percent sign inside one of them
        // is not taken for a placeholder.
        if (from != to)
            lines << QStringLiteral("%1: %2 → %3").arg(setting.name, setting.text(from), setting.text(to));
    }
    return lines;
}

// Either cell of a two-cell setting gives the same name, which restoreMemory() relies on to name
// it once. A cell outside the table comes back as its number.
QString receiverSettingName(int cell) {
    for (const MemorySetting& setting : memorySettings())
        if (covers(setting, cell))
            return setting.name;
    return QString::number(cell);
}

// Layout: the signature line, ID, VERSION, then one "cell=value" line in decimal for each cell
// from FirstCell to LastCell. readReceiverMemory() insists on the signature and on each of these
// entries, so the two functions have to change together.
QByteArray writeReceiverMemory(const ReceiverMemory& memory) {
    QByteArray out = kFirstLine + "\r\n";
    // Hexadecimal, padded to eight digits: 0x1A2B is written as 00001A2B. The reader parses this
    // field in base 16, unlike the others.
    out += "ID=" + QByteArray::number(memory.deviceId, 16).toUpper().rightJustified(8, '0') + "\r\n";
    out += "VERSION=" + QByteArray::number(memory.firmwareVersion) + "\r\n";
    for (int c = ReceiverMemory::FirstCell; c <= ReceiverMemory::LastCell; ++c)
        out += QByteArray::number(c) + '=' + QByteArray::number(memory.cell(c)) + "\r\n";
    return out;
}

// On success badLine is 0 and `error` is left untouched. On failure the result is a blank
// ReceiverMemory, not the part read so far, so callers must test badLine before using it.
ReceiverMemory readReceiverMemory(const QByteArray& bytes, int& badLine, QString& error) {
    ReceiverMemory memory;
    badLine = 0;
    // Splitting at the line feed leaves the carriage return on each line; the trimming below
    // removes it, so both CRLF and plain LF files are read. The final line break yields one more,
    // empty line, which is skipped.
    const QList<QByteArray> lines = bytes.split('\n');
    auto fail = [&](int line, const QString& why) {
        badLine = line;
        error = why;
        return ReceiverMemory{};
    };
    if (lines.isEmpty() || lines[0].trimmed() != kFirstLine)
        return fail(1, QCoreApplication::translate("ReceiverBackup", "это не копия памяти приёмника"));

    bool id = false;
    bool version = false;
    std::array<bool, ReceiverMemory::CellCount> seen{};
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromLatin1(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        // Without "=", eq is -1 and key and value both hold the whole line; neither is used before
        // this check.
        if (eq < 0)
            return fail(i + 1, QCoreApplication::translate("ReceiverBackup", "ожидалось «имя=значение»"));
        // Keys are matched exactly but may come in any order. A repeated key is accepted and the
        // last one wins, for the cells below as well.
        if (key == QLatin1String("ID")) {
            const auto v = number(value, 16, 0xFFFFFFFFu);
            if (!v)
                return fail(i + 1, QCoreApplication::translate("ReceiverBackup", "неверный ID"));
            memory.deviceId = *v;
            id = true;
        } else if (key == QLatin1String("VERSION")) {
            const auto v = number(value, 10, 0xFFFFu);
            if (!v)
                return fail(i + 1, QCoreApplication::translate("ReceiverBackup", "неверная версия"));
            memory.firmwareVersion = static_cast<int>(*v);
            version = true;
        } else {
            // Any other key has to be a cell number, so an unknown word fails as a bad cell and is
            // not skipped. The limit of 255 makes the cast to a byte exact.
            const auto cell = number(key, 10, ReceiverMemory::LastCell);
            const auto v = number(value, 10, 255);
            if (!cell || *cell < ReceiverMemory::FirstCell || !v)
                return fail(i + 1,
                            QCoreApplication::translate("ReceiverBackup", "неверная ячейка «%1»").arg(line));
            memory.cells[*cell - ReceiverMemory::FirstCell] = static_cast<std::uint8_t>(*v);
            seen[*cell - ReceiverMemory::FirstCell] = true;
        }
    }
    // Something absent has no line of its own, so the count of lines, a final empty one included,
    // is reported instead.
    if (!id || !version)
        return fail(static_cast<int>(lines.size()),
                    QCoreApplication::translate("ReceiverBackup", "нет ID или версии"));
    // Each cell must have appeared. Otherwise one left out of the file would keep its initial 0,
    // and restoreMemory() would write that 0 to the receiver.
    for (int k = 0; k < ReceiverMemory::CellCount; ++k)
        if (!seen[k])
            return fail(static_cast<int>(lines.size()),
                        QCoreApplication::translate("ReceiverBackup", "нет ячейки %1")
                            .arg(k + ReceiverMemory::FirstCell));
    return memory;
}

ReceiverBackup::ReceiverBackup(Services& services, Radio& radio, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio) {}

// The answer holds only for this moment. restoreMemory() asks again after its boxes, because the
// receiver can be detached while one is open.
bool ReceiverBackup::needsReceiver(const QString& sentence) {
    if (m_radio.connected())
        return true;
    m_services.dialogs().showMessage(sentence);
    return false;
}

// Bytes go straight into `memory` and the loop stops at the first failure, so after false it holds
// a mix of read and initial cells and must be dropped.
bool ReceiverBackup::readCells(ReceiverMemory& memory) {
    Receiver& receiver = m_radio.receiver();
    for (int c = ReceiverMemory::FirstCell; c <= ReceiverMemory::LastCell; ++c) {
        if (!receiver.readSettingsCell(c, memory.cells[c - ReceiverMemory::FirstCell])) {
            m_services.dialogs().showMessage(
                QCoreApplication::translate("ReceiverBackup",
                                            "Не удалось прочитать ячейку %1 памяти приёмника.")
                    .arg(c));
            return false;
        }
    }
    return true;
}

// Everything is read from the receiver before the file name is asked for, so a failed read never
// leaves a partial copy on disk.
void ReceiverBackup::saveMemory() {
    if (!needsReceiver(tr("Для сохранения памяти нужен подключённый приёмник.")))
        return;
    ReceiverMemory memory;
    Receiver& receiver = m_radio.receiver();
    if (!receiver.readDeviceId(memory.deviceId) || !receiver.readFirmwareVersion(memory.firmwareVersion)) {
        m_services.dialogs().showMessage(
            QCoreApplication::translate("ReceiverBackup", "Не удалось прочитать ID и версию приёмника."));
        return;
    }
    if (!readCells(memory))
        return;
    const QString path = m_services.dialogs().saveFileName(
        QCoreApplication::translate("ReceiverBackup", "Сохранить память приёмника"),
        QStringLiteral("receiver-memory.txt"), fileFilter());
    // An empty path means the box was cancelled, so nothing is said.
    if (path.isEmpty())
        return;
    if (!saveWholeFile(path, writeReceiverMemory(memory))) {
        m_services.dialogs().showMessage(cannotWriteFileText(path));
        return;
    }
    m_services.confirm(QCoreApplication::translate("ReceiverBackup", "Память приёмника сохранена, файл %1.")
                           .arg(QFileInfo(path).fileName()));
}

// The file is fully parsed, the device compared and the changes confirmed before the first write;
// until then each return leaves the receiver's cells as they were. After that come the writes, the
// read-back, the controls and the report.
void ReceiverBackup::restoreMemory() {
    Dialogs& dialogs = m_services.dialogs();
    if (!needsReceiver(tr("Для восстановления памяти нужен подключённый приёмник.")))
        return;
    const QString path = dialogs.openFileName(
        QCoreApplication::translate("ReceiverBackup", "Восстановить память приёмника"), fileFilter());
    if (path.isEmpty())
        return;
    QString why;
    const std::optional<QByteArray> bytes = readChosenFile(path, kMaxChosenFileBytes, &why);
    if (!bytes) {
        dialogs.showMessage(why);
        return;
    }
    int badLine = 0;
    QString error;
    const ReceiverMemory saved = readReceiverMemory(*bytes, badLine, error);
    // `saved` is blank when the parse failed, so it must not get past this point.
    if (badLine > 0) {
        dialogs.showMessage(QCoreApplication::translate("ReceiverBackup", "Файл %1, строка %2: %3.")
                                .arg(path)
                                .arg(badLine)
                                .arg(error));
        return;
    }

    // The receiver may have gone while a box was open.
    if (!needsReceiver(tr("Для восстановления памяти нужен подключённый приёмник.")))
        return;
    Receiver& receiver = m_radio.receiver();
    std::uint32_t id = 0;
    if (!receiver.readDeviceId(id)) {
        dialogs.showMessage(
            QCoreApplication::translate("ReceiverBackup", "Не удалось прочитать ID приёмника."));
        return;
    }
    // The question is put only when the IDs differ; a copy from another receiver may still be
    // restored if the user agrees.
    if (id != saved.deviceId &&
        !dialogs.askYesNo(
            QCoreApplication::translate(
                "ReceiverBackup", "Копия снята с приёмника ID %1, подключён приёмник ID %2. Продолжить?")
                .arg(saved.deviceId, 8, 16, QLatin1Char('0'))
                .arg(id, 8, 16, QLatin1Char('0')),
            QCoreApplication::translate("ReceiverBackup", "Восстановление памяти приёмника")))
        return;

    ReceiverMemory now;
    if (!readCells(now))
        return;
    // Cell numbers, not settings: these are the cells to write, and playRestored() later uses them
    // to tell which settings were touched.
    std::vector<int> changed;
    for (int c = ReceiverMemory::FirstCell; c <= ReceiverMemory::LastCell; ++c)
        if (now.cell(c) != saved.cell(c))
            changed.push_back(c);
    // With nothing to write, restored() is not emitted either.
    if (changed.empty()) {
        dialogs.showMessage(
            QCoreApplication::translate("ReceiverBackup", "Память приёмника уже совпадает с копией."));
        return;
    }
    // What the user knows from the window: frequencies and the settings' names,
    // not the cells that hold them.
    const QString text =
        QCoreApplication::translate("ReceiverBackup", "Будут изменены настройки приёмника:") +
        QLatin1Char('\n') + receiverMemoryChanges(now, saved).join(QLatin1Char('\n')) + QLatin1Char('\n') +
        QCoreApplication::translate("ReceiverBackup", "Приёмник сразу перейдёт на новые значения.");
    if (!dialogs.askYesNo(text,
                          QCoreApplication::translate("ReceiverBackup", "Восстановление памяти приёмника")))
        return;

    // Every cell is read back, also those not written: the copy is only restored
    // when the receiver holds all of it.
    QStringList failed;
    std::vector<int> refused;
    // The writes are not judged here; the read-back below decides what took. If the program starts
    // closing between two cells, those already written stay written, and neither the signal nor
    // the report follows.
    for (int c : changed) {
        if (m_services.closing())
            return;
        receiver.writeSettingsCell(c, saved.cell(c));
    }
    for (int c = ReceiverMemory::FirstCell; c <= ReceiverMemory::LastCell; ++c) {
        if (m_services.closing())
            return;
        std::uint8_t value = 0;
        // A cell that cannot be read counts as refused, just like one holding another value.
        if (!receiver.readSettingsCell(c, value) || value != saved.cell(c)) {
            refused.push_back(c);
            const QString setting = receiverSettingName(c);
            // Both cells of a channel map to one name, so it is listed once, while `refused` keeps
            // each cell number for playRestored().
            if (!failed.contains(setting))
                failed << setting;
        }
    }
    // Needs the finished `refused` list, so it has to follow the read-back. Closing is tested
    // again afterwards, before the signal and the last box.
    playRestored(saved, changed, refused);
    if (m_services.closing())
        return;
    // Emitted even when some cells were refused, since others may have changed.
    emit restored();
    dialogs.showMessage(failed.isEmpty()
                            ? QCoreApplication::translate("ReceiverBackup", "Память приёмника восстановлена.")
                            : QCoreApplication::translate("ReceiverBackup", "Не записались: %1.")
                                  .arg(failed.join(QStringLiteral(", "))));
}

// Presets are not handled here: they have no control to set, and restored() tells whoever mirrors
// them to read again.
void ReceiverBackup::playRestored(const ReceiverMemory& saved, const std::vector<int>& changed,
                                  const std::vector<int>& refused) {
    // A setting counts when the confirmation named it (one of its cells
    // changed) and the receiver took all of its cells.
    const auto has = [](const std::vector<int>& cells, int cell) {
        return std::find(cells.begin(), cells.end(), cell) != cells.end();
    };
    // If only the low byte of the channel changed and both cells took, the result is true. If the
    // unchanged high byte failed its read-back, it is false, as the channel would be put together
    // from a byte the receiver did not confirm.
    const auto named = [&](int first, int count) {
        bool any = false;
        for (int c = first; c < first + count; ++c) {
            if (has(refused, c))
                return false;
            any = any || has(changed, c);
        }
        return any;
    };
    // Each goes through the control it stands for, as the user's own change
    // would: the tuner follows, the window shows it, the kept byte stays as
    // restored. A value no control can take is left in the receiver's memory.
    const auto go = [this] { return m_radio.connected() && !m_services.closing(); };
    if (named(EE_CHANNEL_LOW, 2) && go()) {
        const std::uint32_t channel = bytesToChannel(saved.cell(EE_CHANNEL_LOW), saved.cell(EE_CHANNEL_HIGH));
        if (channel <= static_cast<std::uint32_t>(kMaxChannel))
            m_radio.tuneToChannel(channel);
    }
    if (named(EE_VOLUME, 1) && go() && saved.cell(EE_VOLUME) <= kMaxVolume)
        m_radio.setVolume(saved.cell(EE_VOLUME));
    // 0 to 3 are the four levels named in memorySettings(). A level the radio already has is not
    // chosen again.
    if (named(EE_BASS_BOOST, 1) && go() && saved.cell(EE_BASS_BOOST) <= 3 &&
        saved.cell(EE_BASS_BOOST) != m_radio.bassBoost())
        m_radio.chooseBassBoost(saved.cell(EE_BASS_BOOST));
    // The cell holds the mono flag, so the sense is reversed for setStereo(): 0 means stereo, 1
    // means mono.
    if (named(EE_MONO, 1) && go() && saved.cell(EE_MONO) <= 1) {
        const bool stereo = saved.cell(EE_MONO) == 0;
        if (m_radio.stereo() != (stereo ? Radio::Stereo::Stereo : Radio::Stereo::Mono))
            m_radio.setStereo(stereo);
    }
    // The thresholds are the kept bytes themselves: the window shows them.
    if (named(EE_SNR_THRESHOLD, 1))
        m_radio.setThresholdText(Radio::Threshold::Snr, QString::number(saved.cell(EE_SNR_THRESHOLD)));
    // Like the SNR threshold, this has no range test: any byte from 0 to 255 is passed on as
    // decimal text.
    if (named(EE_RSSI_THRESHOLD, 1))
        m_radio.setThresholdText(Radio::Threshold::Rssi, QString::number(saved.cell(EE_RSSI_THRESHOLD)));
}

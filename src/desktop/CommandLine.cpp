/*
 * Turns the words after the program name into a CommandLine: a list of verbs to run, or a text to
 * show for help, the version or an error. withoutToolkitOptions drops the words meant for Qt, so
 * that parseCommandLine, which refuses options it does not know, can be given the rest. Parsing
 * goes in stages: syntax first, then help and version, then each verb's value, and last the rule
 * that a quit stands alone. The first failure ends it. No verb is run here; shows() and quits()
 * only answer questions about the finished list.
 */
#include "desktop/CommandLine.h"

#include "receiver/RegisterMap.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <map>

namespace {

// The help and error texts below spell out 1-30 and 1-1440 as words of their own, so a change to
// either limit has to be made there too.
constexpr int kStationCount = 30;
// The sleep timer's longest delay: a day.
constexpr int kMaxSleepMinutes = 24 * 60;

// Starts from a fresh CommandLine, so verbs already collected before a bad value are dropped:
// "--next --tune abc" yields the error and no Next.
CommandLine failed(const QString& text) {
    CommandLine line;
    line.outcome = CommandLine::Outcome::Error;
    line.text = text;
    return line;
}

// The option as the user wrote it ("-v", "--bogus"), for the parser's bare name.
QString asTyped(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        // Words after a bare "--" are positional, so none of them can be the option looked for.
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(u'-'))
            continue;
        // The value is cut off before comparing: "--bogus=3" gives "--bogus" as written and
        // "bogus" as the bare name.
        QString written = argument.section(u'=', 0, 0);
        QString bare = written;
        while (bare.startsWith(u'-'))
            bare.remove(0, 1);
        if (bare == name)
            return written;
    }
    return QStringLiteral("--") + name;
}

// The toolkit's own options: those that take a value, and the switches.
const QStringList kToolkitValueOptions{
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger"),   QStringLiteral("name"),
    QStringLiteral("title"),           QStringLiteral("visual"),
    QStringLiteral("dialogs"),         QStringLiteral("fontengine")};
const QStringList kToolkitSwitches{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};

} // namespace

// Works on the raw words, before the parser sees them, and keeps the remaining ones in their
// order. Names are compared whole, so an option that merely begins like a toolkit one stays.
QStringList withoutToolkitOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            // Takes the "--" itself along with everything behind it, so the parser still sees
            // where the options end.
            kept += arguments.mid(i);
            break;
        }
        // The toolkit reads its options with one dash or two.
        QString bare = argument;
        if (bare.startsWith(QLatin1String("--")))
            bare.remove(0, 2);
        else if (bare.startsWith(u'-'))
            bare.remove(0, 1);
        else {
            kept += argument;
            continue;
        }
        const QString name = bare.section(u'=', 0, 0);
        if (kToolkitSwitches.contains(name))
            continue;
        if (kToolkitValueOptions.contains(name)) {
            // "-style fusion" is two words and both go; "-style=fusion" is one, and skipping
            // another would swallow the user's next option. When the name is the last word, the
            // step past the end just finishes the loop.
            if (!bare.contains(u'='))
                ++i; // its value is the next word
            continue;
        }
        kept += argument;
    }
    return kept;
}

bool CommandLine::shows() const {
    // A plain start, with no verbs, counts as a request for the window, while "--next" alone does
    // not.
    if (verbs.empty())
        return true;
    for (const ControlVerb& verb : verbs) {
        if (verb.kind == ControlVerb::Kind::Show)
            return true;
    }
    return false;
}

bool CommandLine::quits() const {
    // Looking at the first verb is enough, because parseCommandLine refuses a quit beside other
    // options and folds repeated ones into a single verb.
    return outcome == Outcome::Run && !verbs.empty() && verbs.front().kind == ControlVerb::Kind::Quit;
}

// Expects the arguments without the program name, since the parser skips the first word it gets
// and one is put in front for that. The result holds either verbs that have all passed their
// checks or a text, so a caller must look at the outcome before the verbs.
CommandLine parseCommandLine(const QStringList& arguments, int programVersion, bool simulator) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "Velkor - USB FM радио"));
    // Makes "-tune" mean the same as "--tune"; by default the parser would read it as the short
    // options t, u, n and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Показать эту справку и выйти."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QCoreApplication::translate("CommandLine", "Показать версию и выйти."));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QCoreApplication::translate("CommandLine", "Показать окно программы."));
    const QCommandLineOption next(QStringLiteral("next"),
                                  QCoreApplication::translate("CommandLine", "Следующая радиостанция."));
    const QCommandLineOption previous(QStringLiteral("previous"),
                                      QCoreApplication::translate("CommandLine", "Предыдущая радиостанция."));
    const QCommandLineOption mute(QStringLiteral("mute"),
                                  QCoreApplication::translate("CommandLine", "Выключить или включить звук."));
    const QCommandLineOption tune(
        QStringLiteral("tune"),
        QCoreApplication::translate("CommandLine", "Настроиться на частоту 64-108 МГц."),
        QCoreApplication::translate("CommandLine", "МГц"));
    const QCommandLineOption station(
        QStringLiteral("station"),
        QCoreApplication::translate("CommandLine", "Включить радиостанцию с номером 1-30."),
        QStringLiteral("n"));
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QCoreApplication::translate("CommandLine",
                                    "Только с VELKOR_SIMULATOR=1: отключить (unplug) или подключить (plug) "
                                    "приёмник, нажать на пульте выключение (remote-power) или таймер "
                                    "(remote-timer)."),
        QCoreApplication::translate("CommandLine", "действие"));
    const QCommandLineOption sleep(
        QStringLiteral("sleep"),
        QCoreApplication::translate("CommandLine",
                                    "Выключить радио через заданное число минут (1-1440), как пункт меню "
                                    "«Таймер сна»; 0 отменяет таймер."),
        QCoreApplication::translate("CommandLine", "мин"));
    const QCommandLineOption quit(
        QStringLiteral("quit"),
        QCoreApplication::translate("CommandLine",
                                    "Закрыть запущенную программу, как пункт меню «Выход», и дождаться "
                                    "её завершения."));
    parser.addOptions({help, version, show, next, previous, mute, tune, station, simulate, sleep, quit});
    // The first word may be one the program passes to itself (the update's
    // restart) or the production line's switch; neither is for a user, and any
    // other word, such as a file a desktop hands over, is passed over.
    parser.addPositionalArgument(
        QCoreApplication::translate("CommandLine", "служебное слово"),
        QCoreApplication::translate("CommandLine",
                                    "Для внутреннего использования (перезапуск после обновления, "
                                    "заводской тест). Другие слова, например файлы, программа пропускает."),
        QCoreApplication::translate("CommandLine", "[служебное слово]"));

    // The parser's error texts name the program from its first word.
    const QString program = QStringLiteral("Velkor");
    // parse() only reports failure, whereas process() would print a message and end the program
    // itself. Here the caller gets the text and decides.
    if (!parser.parse(QStringList{program} + arguments)) {
        // A mistyped option must not pass for a plain start: the user learns
        // which one it was and where the right ones are listed.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failed(QCoreApplication::translate("CommandLine",
                                                      "Неизвестный параметр «%1». Список параметров: "
                                                      "Velkor --help")
                              .arg(asTyped(arguments, unknown.first())));
        return failed(parser.errorText());
    }

    CommandLine line;
    // Help and version win over the verbs, whose values have not been looked at yet: "--help
    // --station 99" shows the help. An unknown option has already failed above, even beside
    // --help.
    if (parser.isSet(help)) {
        line.outcome = CommandLine::Outcome::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.outcome = CommandLine::Outcome::Version;
        line.text = QStringLiteral("Velkor %1\n").arg(programVersion);
        return line;
    }

    // The verbs run in the order they were given; a repeated option takes its
    // values one after the other.
    std::map<QString, int> taken;
    for (const QString& name : parser.optionNames()) {
        // Counts the earlier uses of the same name, which is the place of this use in
        // parser.values(). With "--tune 100 --next --tune 101" the two tunes get 0 and 1 and so
        // read "100" and "101"; the next between them has its own count.
        const int index = taken[name]++;
        if (name == QLatin1String("show")) {
            line.verbs.push_back({ControlVerb::Kind::Show, 0});
        } else if (name == QLatin1String("next")) {
            line.verbs.push_back({ControlVerb::Kind::Next, 0});
        } else if (name == QLatin1String("previous")) {
            line.verbs.push_back({ControlVerb::Kind::Previous, 0});
        } else if (name == QLatin1String("mute")) {
            line.verbs.push_back({ControlVerb::Kind::Mute, 0});
        } else if (name == QLatin1String("tune")) {
            const QString text = parser.values(tune).value(index).trimmed();
            // The C locale keeps a script's "101.5" valid whatever language the user's system is
            // set to.
            const auto channel = textToChannel(text, QLocale::c());
            if (!channel)
                return failed(
                    QCoreApplication::translate("CommandLine", "«%1» — не частота в МГц.").arg(text));
            // Tests the typed text rather than the converted channel, and apart from the
            // conversion, so that a number outside the band gets a different message from a word
            // that is no number.
            if (!mhzTextInBand(text, QLocale::c()))
                return failed(
                    QCoreApplication::translate("CommandLine", "Частота \"%1\" вне диапазона 64-108 МГц.")
                        .arg(text));
            line.verbs.push_back({ControlVerb::Kind::Tune, static_cast<int>(*channel)});
        } else if (name == QLatin1String("station")) {
            const QString text = parser.values(station).value(index).trimmed();
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok)
                return failed(
                    QCoreApplication::translate("CommandLine", "«%1» — не номер радиостанции.").arg(text));
            if (number < 1 || number > kStationCount)
                return failed(QCoreApplication::translate("CommandLine",
                                                          "Номер радиостанции \"%1\" вне диапазона 1-30.")
                                  .arg(text));
            // Users count stations from 1, the verb from 0: "--station 1" is carried as 0 and
            // "--station 30" as 29.
            line.verbs.push_back({ControlVerb::Kind::Station, number - 1});
        } else if (name == QLatin1String("simulate")) {
            // Checked before the value is read, so without the simulator even a misspelt action
            // gets this message.
            if (!simulator)
                return failed(QCoreApplication::translate(
                    "CommandLine",
                    "--simulate действует только с симулятором приёмника (VELKOR_SIMULATOR=1)."));
            // The position in this list is the verb's argument: unplug is 0, plug 1, remote-power
            // 2 and remote-timer 3. Reordering the words would change what the receiving side is
            // told.
            static const QStringList kActions{QStringLiteral("unplug"), QStringLiteral("plug"),
                                              QStringLiteral("remote-power"), QStringLiteral("remote-timer")};
            const QString text = parser.values(simulate).value(index).trimmed();
            const auto action = kActions.indexOf(text);
            if (action < 0)
                return failed(QCoreApplication::translate(
                                  "CommandLine",
                                  "Неизвестное действие \"%1\": unplug, plug, remote-power или remote-timer.")
                                  .arg(text));
            line.verbs.push_back({ControlVerb::Kind::Simulate, static_cast<int>(action)});
        } else if (name == QLatin1String("sleep")) {
            const QString text = parser.values(sleep).value(index).trimmed();
            bool ok = false;
            // toInt also clears ok for "1.5", for an empty value and for a number too large for an
            // int, so those end in the "not a number" message and not in the range one.
            const int minutes = text.toInt(&ok);
            if (!ok)
                return failed(QCoreApplication::translate("CommandLine", "«%1» — не число минут.").arg(text));
            // Zero passes on purpose, as it cancels the timer; 1440 is the last value accepted.
            if (minutes < 0 || minutes > kMaxSleepMinutes)
                return failed(
                    QCoreApplication::translate("CommandLine", "Число минут \"%1\" вне диапазона 0-1440.")
                        .arg(text));
            line.verbs.push_back({ControlVerb::Kind::Sleep, minutes});
        } else if (name == QLatin1String("quit")) {
            line.verbs.push_back({ControlVerb::Kind::Quit, 0});
        }
    }
    // A close beside other verbs has no order a script could rely on (what
    // would run after it, or be cut short by it): it is refused.
    if (std::any_of(line.verbs.begin(), line.verbs.end(),
                    [](const ControlVerb& verb) { return verb.kind == ControlVerb::Kind::Quit; })) {
        // Names the first option that is not a quit, spelt as the user typed it: "--quit -next"
        // complains about "-next". Positional words are not among the option names and so do not
        // get in the way of a quit.
        for (const QString& name : parser.optionNames()) {
            if (name != QLatin1String("quit"))
                return failed(QCoreApplication::translate("CommandLine",
                                                          "--quit не сочетается с другими действиями (%1): "
                                                          "запустите их по отдельности.")
                                  .arg(asTyped(arguments, name)));
        }
        // Asked twice it is still one close.
        line.verbs = {{ControlVerb::Kind::Quit, 0}};
    }
    return line;
}

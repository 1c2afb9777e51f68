#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One thing the command line asks of the radio.
struct ControlVerb {
    enum class Kind { Show, Next, Previous, Mute, Tune, Station, Simulate, Quit, Sleep };
    Kind kind = Kind::Show;
    // Tune: the channel (0..880); Station: the entry (0..29); Simulate: what
    // is done to the simulated receiver (SimulatorWatcher::Action); Sleep: the
    // sleep timer's minutes, 0 calls it off.
    int value = 0;
    bool operator==(const ControlVerb&) const = default;
};

// What a start's arguments ask for. Words that are no option (the production
// line's test word, the update's own restart) are left to the program.
struct CommandLine {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    // The help or version text, or the error, ready to print.
    QString text;
    std::vector<ControlVerb> verbs;

    // Whether a running copy asked with these arguments comes forward: a plain
    // second start, or one that asks for it.
    bool shows() const;
    // Whether the start asks the running copy to close (--quit, which comes
    // with no other verb).
    bool quits() const;

    // Exit codes of a start that only prints.
    static constexpr int ExitUsage = 2;
};

// `arguments` without the program's name. The station number counts from 1,
// the frequency takes either decimal separator and must lie in 64..108 MHz.
// An option it does not know is an error; a word that is no option is not.
// --simulate is refused unless `simulator` (the simulated receiver runs).
CommandLine parseCommandLine(const QStringList& arguments, int programVersion, bool simulator = true);

// `arguments` without the options the toolkit takes for itself ("-platform
// offscreen", "-style=Fusion", "-reverse"), as a window application's own
// arguments are once it has started: a start that only prints reads its
// arguments before any window system is reached.
QStringList withoutToolkitOptions(const QStringList& arguments);

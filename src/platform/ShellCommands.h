#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the Windows shell is asked to run, built as plain text so that it can
// be read and checked anywhere: the program by its full path (so no search
// for it happens) and the whole command line it receives, its own name first.
struct ProcessCommand {
    QString program;
    QString commandLine;

    bool operator==(const ProcessCommand&) const = default;
};

// One argument written so that a Windows program's runtime splits it back
// whole (CommandLineToArgvW's rules: quotes around blanks, backslashes doubled
// only before a quote).
QString quotedArgument(const QString& argument);

// `program` (a full path, native separators) with `arguments`, each quoted as
// needed.
ProcessCommand processCommand(const QString& program, const QStringList& arguments);

// The forced power-off in 5 seconds with the program's comment, by the
// shutdown tool of `systemFolder` (the system's own folder, System32).
ProcessCommand shutdownCommand(const QString& systemFolder);

// Explorer of `windowsFolder` showing `file` selected in its folder. Explorer
// reads "/select," itself; a Windows path holds no quote to escape.
ProcessCommand revealCommand(const QString& windowsFolder, const QString& file);

// The address to hand the desktop's browser: web pages only (http and https
// with a host); anything else (files, programs, other schemes) is refused.
std::optional<QString> webAddress(const QUrl& url);

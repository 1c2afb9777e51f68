#include "platform/ShellCommands.h"

namespace {

// Written as Windows writes paths, whichever system builds the text.
QString windowsPath(QString path) {
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

QString quotedArgument(const QString& argument) {
    const bool needsQuotes = argument.isEmpty() || argument.contains(QLatin1Char(' ')) ||
                             argument.contains(QLatin1Char('\t')) || argument.contains(QLatin1Char('"'));
    if (!needsQuotes)
        return argument;
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each stands doubled,
        // and the quote itself escaped.
        const qsizetype run = c == QLatin1Char('"') ? backslashes * 2 + 1 : backslashes;
        quoted += QString(run, QLatin1Char('\\'));
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows: trailing backslashes are doubled too.
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

ProcessCommand processCommand(const QString& program, const QStringList& arguments) {
    const QString native = windowsPath(program);
    // The program's own name is always quoted: its runtime reads it up to the
    // closing quote, backslashes and all.
    QString line = QLatin1Char('"') + native + QLatin1Char('"');
    for (const QString& argument : arguments)
        line += QLatin1Char(' ') + quotedArgument(argument);
    return {native, line};
}

ProcessCommand shutdownCommand(const QString& systemFolder) {
    return processCommand(systemFolder + QStringLiteral("/shutdown.exe"),
                          {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("5"),
                           QStringLiteral("-f"), QStringLiteral("-c"),
                           QStringLiteral("Velkor - Завершение работы")});
}

ProcessCommand revealCommand(const QString& windowsFolder, const QString& file) {
    const QString explorer = windowsPath(windowsFolder + QStringLiteral("/explorer.exe"));
    return {explorer, QLatin1Char('"') + explorer + QStringLiteral("\" /select,\"") + windowsPath(file) +
                          QLatin1Char('"')};
}

std::optional<QString> webAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    // Fully encoded: no blank or quote in it that the shell could read apart.
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

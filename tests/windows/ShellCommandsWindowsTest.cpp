// The command lines the shell builds, split back by Windows itself
// (CommandLineToArgvW, the rules a program's runtime follows): every argument
// arrives whole, the program's own name first.
#include "platform/ShellCommands.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include <shellapi.h>

namespace {

// Turns command lines built by the shell code back into arguments with Windows' own parser and
// compares them with what went in. The tests build a ProcessCommand, split its commandLine here
// and expect the program first, then the arguments unchanged. A failed split gives an empty list,
// which matches no expectation because the program's name is missing.
QStringList splitByWindows(const QString& commandLine) {
    int count = 0;
    const std::wstring line = commandLine.toStdWString();
    wchar_t** argv = ::CommandLineToArgvW(line.c_str(), &count);
    QStringList out;
    for (int i = 0; argv && i < count; ++i)
        out << QString::fromWCharArray(argv[i]);
    ::LocalFree(argv);
    return out;
}

} // namespace

class SplitBack : public ::testing::TestWithParam<QStringList> {};

TEST_P(SplitBack, EveryArgumentArrivesWhole) {
    const QString program = QStringLiteral("C:/Program Files/Velkor Тест/tool.exe");
    const ProcessCommand command = processCommand(program, GetParam());
    // Compared with command.program, not with the path passed in, whose slashes may have been
    // turned into backslashes.
    EXPECT_EQ(splitByWindows(command.commandLine), QStringList{command.program} + GetParam());
}

// An empty argument survives only if it is quoted. A backslash before the closing quote has to be
// doubled, or Windows reads the pair as a literal quote and runs into the next argument.
INSTANTIATE_TEST_SUITE_P(Arguments, SplitBack,
                         ::testing::Values(QStringList{}, QStringList{"-s", "-t", "5"},
                                           QStringList{"Velkor - Завершение работы"},
                                           QStringList{"", "x", ""}, QStringList{"tab\there"},
                                           QStringList{R"(say "hi")", R"(")"},
                                           QStringList{R"(C:\Program Files\)", R"(C:\a\b)", R"(a\\"b)"},
                                           QStringList{R"(\\server\share\)", R"(end\)"}));

TEST(ShutdownCommand, ArrivesAsTheToolsOwnArguments) {
    wchar_t buffer[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
    ASSERT_GT(length, 0U);
    const ProcessCommand command =
        shutdownCommand(QString::fromWCharArray(buffer, static_cast<int>(length)).replace('\\', '/'));
    // Forward slashes went in and backslashes are expected; case is ignored, as Windows does in
    // paths.
    EXPECT_EQ(command.program.toLower(),
              (QString::fromWCharArray(buffer, static_cast<int>(length)) + QStringLiteral("\\shutdown.exe"))
                  .toLower());
    EXPECT_EQ(splitByWindows(command.commandLine),
              (QStringList{command.program, "-s", "-t", "5", "-f", "-c",
                           QStringLiteral("Velkor - Завершение работы")}));
}

// What the Windows shell is asked to run, as text: each argument quoted so a
// Windows program splits it back whole, the shutdown tool and Explorer named
// by full path, and only web pages handed to the browser.
#include "platform/ShellCommands.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <string>

// Checks the text built by quotedArgument, shutdownCommand, revealCommand and webAddress without
// starting any process. Two tables of cases drive the quoting and address tests, one test run per
// row, while the two command builders each get a fixed test of program path and full command line.
// The functions take their folders and addresses as parameters, so the expected strings do not
// depend on the machine.
struct QuoteCase {
    const char* argument;
    const char* quoted;
};

class QuotedArgument : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedArgument, SplitsBackWhole) {
    EXPECT_EQ(quotedArgument(QString::fromUtf8(GetParam().argument)), QString::fromUtf8(GetParam().quoted));
}

// An empty argument becomes a pair of quotes, since otherwise it would vanish from the command
// line. In the last row the one backslash before the inner quote is doubled and the quote gets its
// own, making three.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuotedArgument,
    ::testing::Values(QuoteCase{"-s", "-s"}, QuoteCase{"", "\"\""},
                      QuoteCase{"Velkor - Завершение работы", "\"Velkor - Завершение работы\""},
                      QuoteCase{"a\tb", "\"a\tb\""}, QuoteCase{R"(say "hi")", R"("say \"hi\"")"},
                      // Backslashes stay single except before a quote, the closing one included.
                      QuoteCase{R"(C:\Program Files\)", R"("C:\Program Files\\")"},
                      QuoteCase{R"(C:\a\b)", R"(C:\a\b)"}, QuoteCase{R"(a\"b c)", R"("a\\\"b c")"}));

TEST(ShellCommands, ShutdownRunsTheSystemFoldersToolByFullPath) {
    const ProcessCommand command = shutdownCommand(QStringLiteral("C:/Windows/System32"));
    EXPECT_EQ(command.program, QStringLiteral(R"(C:\Windows\System32\shutdown.exe)"));
    // The program is quoted here although its path has no space, whereas quotedArgument leaves
    // such a path bare.
    EXPECT_EQ(
        command.commandLine,
        QStringLiteral(R"("C:\Windows\System32\shutdown.exe" -s -t 5 -f -c "Velkor - Завершение работы")"));
}

TEST(ShellCommands, ExplorerSelectsTheFileInItsFolder) {
    const ProcessCommand command =
        revealCommand(QStringLiteral("C:/Windows"),
                      QStringLiteral("C:/Users/Пётр Иванов/AppData/Roaming/Velkor/Velkor.ini"));
    EXPECT_EQ(command.program, QStringLiteral(R"(C:\Windows\explorer.exe)"));
    // The switch and its comma stay outside the quotes; quotedArgument would wrap the whole
    // argument because the path holds a space.
    EXPECT_EQ(
        command.commandLine,
        QStringLiteral(
            R"("C:\Windows\explorer.exe" /select,"C:\Users\Пётр Иванов\AppData\Roaming\Velkor\Velkor.ini")"));
}

struct AddressCase {
    const char* url;
    const char* handed; // nullptr: refused
};

class WebAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(WebAddress, OnlyWebPagesReachTheBrowser) {
    const std::optional<QString> address = webAddress(QUrl(QString::fromUtf8(GetParam().url)));
    // The failure message is evaluated only when an address is present, so the dereference never
    // meets an empty optional.
    if (GetParam().handed)
        EXPECT_EQ(address.value_or(QStringLiteral("<refused>")), QString::fromUtf8(GetParam().handed));
    else
        EXPECT_FALSE(address.has_value()) << address->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Urls, WebAddress,
    ::testing::Values(AddressCase{"http://example.org/Velkor_FAQ", "http://example.org/Velkor_FAQ"},
                      AddressCase{"HTTPS://example.org/a b", "https://example.org/a%20b"},
                      AddressCase{"http://example.org/\"x\"", "http://example.org/%22x%22"},
                      AddressCase{"file:///C:/Windows/System32/calc.exe", nullptr},
                      AddressCase{"C:/Windows/System32/calc.exe", nullptr}, AddressCase{"calc.exe", nullptr},
                      AddressCase{"javascript:alert(1)", nullptr},
                      AddressCase{"mailto:a@example.org", nullptr},
                      AddressCase{"ftp://example.org/", nullptr}, AddressCase{"http:///nohost", nullptr},
                      AddressCase{"", nullptr}));

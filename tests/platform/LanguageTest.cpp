// Which language the interface speaks, and the catalogues that make it speak it.
#include "platform/Language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the path from the environment to the words on screen. A locale name is read from the
// locale variables, mapped to Russian or English, overridden by a settings value if there is one,
// and the resulting language is installed as translation catalogues. The variables and the
// installed catalogues are state of the whole process, so the tests that change them also put them
// back, through a fixture's teardown or the end of a Translations object's life.
struct LocaleCase {
    const char* locale;
    UiLanguage expected;
};

class LanguageForLocale : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageForLocale, RussianForItsNeighboursAndThePlainLocale) {
    EXPECT_EQ(language::forLocale(QString::fromLatin1(GetParam().locale)), GetParam().expected)
        << GetParam().locale;
}

// The language code has to be compared whole: a test for the prefix "ru" alone would also take
// "rue_UA" for Russian. Endings such as ".UTF-8" or "@latin" do not change the result, and an
// empty name counts like "C".
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageForLocale,
    testing::Values(LocaleCase{"ru_RU.UTF-8", UiLanguage::Russian},
                    LocaleCase{"uk_UA.UTF-8", UiLanguage::Russian},
                    LocaleCase{"be_BY@latin", UiLanguage::Russian}, LocaleCase{"ru", UiLanguage::Russian},
                    LocaleCase{"C", UiLanguage::Russian}, LocaleCase{"C.UTF-8", UiLanguage::Russian},
                    LocaleCase{"POSIX", UiLanguage::Russian}, LocaleCase{"", UiLanguage::Russian},
                    LocaleCase{"en_US.UTF-8", UiLanguage::English}, LocaleCase{"en_GB", UiLanguage::English},
                    LocaleCase{"de_DE.UTF-8", UiLanguage::English},
                    // Rusyn shares the first letters, not the language.
                    LocaleCase{"rue_UA", UiLanguage::English}));

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            // qgetenv gives an empty array both for an unset variable and for one set to nothing,
            // so the flag is kept beside the value to let TearDown restore the exact state.
            saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value, set] : saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    // A test that sets a further locale variable must add it here, or its value leaks into later
    // tests.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::tuple<const char*, QByteArray, bool>> saved;
};

TEST_F(LocaleEnvironment, MessagesFollowLcAllThenLcMessagesThenLang) {
    EXPECT_EQ(language::localeFromEnvironment(), QStringLiteral("C"));
    qputenv("LANG", "de_DE.UTF-8");
    EXPECT_EQ(language::localeFromEnvironment(), QStringLiteral("de_DE.UTF-8"));
    qputenv("LC_MESSAGES", "ru_RU.UTF-8");
    EXPECT_EQ(language::localeFromEnvironment(), QStringLiteral("ru_RU.UTF-8"));
    qputenv("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(language::localeFromEnvironment(), QStringLiteral("en_GB.UTF-8"));
    // An empty variable counts as unset, as the C library has it.
    qputenv("LC_ALL", "");
    // LC_MESSAGES and LANG are both still set here, so the empty LC_ALL falls through to the next
    // in rank, ru_RU.UTF-8, and not to de_DE.UTF-8.
    EXPECT_EQ(language::localeFromEnvironment(), QStringLiteral("ru_RU.UTF-8"));
}

TEST(LanguageSetting, OnlyRuAndEnAreAChoice) {
    EXPECT_EQ(language::fromSetting(QStringLiteral("ru")), UiLanguage::Russian);
    // Case and outer spaces are forgiven, while the space inside "r u" below makes it no choice at
    // all.
    EXPECT_EQ(language::fromSetting(QStringLiteral(" EN ")), UiLanguage::English);
    for (const char* other : {"", "de", "english", "r u"})
        EXPECT_FALSE(language::fromSetting(QString::fromLatin1(other)).has_value()) << other;
    EXPECT_EQ(language::settingValue(UiLanguage::English), QStringLiteral("en"));
    EXPECT_EQ(language::settingValue(UiLanguage::Russian), QStringLiteral("ru"));
}

TEST(LanguageSetting, TheSettingsChoiceOverridesTheLocale) {
    // No choice: the locale decides.
    EXPECT_EQ(language::choose(std::nullopt, QStringLiteral("en_US.UTF-8")), UiLanguage::English);
    EXPECT_EQ(language::choose(std::nullopt, QStringLiteral("ru_RU.UTF-8")), UiLanguage::Russian);
    EXPECT_EQ(language::choose(UiLanguage::English, QStringLiteral("ru_RU.UTF-8")), UiLanguage::English);
    EXPECT_EQ(language::choose(UiLanguage::Russian, QStringLiteral("en_US.UTF-8")), UiLanguage::Russian);
}

TEST(Translations, EnglishIsEmbeddedAndGoesAwayWithItsOwner) {
    const QString exit = QStringLiteral("Выход");
    {
        Translations translations;
        ASSERT_TRUE(translations.install(UiLanguage::English));
        // The source strings are themselves Russian, so a lookup without a catalogue returns the
        // Russian text unchanged.
        EXPECT_EQ(QCoreApplication::translate("PopupMenu", "Выход"), QStringLiteral("Exit"));
        EXPECT_EQ(QCoreApplication::translate("Balloons", "Velkor - Информация"),
                  QStringLiteral("Velkor - Information"));
        // Switching to Russian drops the English catalogue.
        ASSERT_TRUE(translations.install(UiLanguage::Russian));
        EXPECT_EQ(QCoreApplication::translate("PopupMenu", "Выход"), exit);
        // English goes in again so that the destructor has a catalogue to take out; otherwise the
        // check after the block would hold even if it removed nothing.
        ASSERT_TRUE(translations.install(UiLanguage::English));
    }
    EXPECT_EQ(QCoreApplication::translate("PopupMenu", "Выход"), exit);
}

TEST(Translations, RussianTranslatesQtsOwnButtonsWhereTheyAreInstalled) {
    const QString qtRussian =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFile::exists(qtRussian))
        GTEST_SKIP() << "Qt's Russian catalogue is not installed: " << qtRussian.toStdString();
    Translations translations;
    ASSERT_TRUE(translations.install(UiLanguage::Russian));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Да"));
    // Here the source text is Qt's English, so after the removal the lookup falls back to "&Yes".
    translations.remove();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

} // namespace

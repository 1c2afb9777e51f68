#pragma once

#include <QString>
#include <memory>
#include <optional>

class QTranslator;

// The language the window, the boxes and the balloons speak. What goes into
// files (the action log, the settings, the schedule) is Russian in both.
enum class UiLanguage { Russian, English };

namespace language {

// Russian for the Russian, Ukrainian and Belarusian locales and for the plain
// C/POSIX one; English for every other. The name is spelt as the C library
// spells it: ru_RU.UTF-8, uk_UA, be_BY@latin, en_GB, C.
UiLanguage forLocale(const QString& localeName);

// The locale whose messages a program speaks: LC_ALL, then LC_MESSAGES, then
// LANG; "C" when none is set.
QString localeFromEnvironment();

// The settings value "ru" or "en" (any case, blanks around); anything else is
// no choice.
std::optional<UiLanguage> fromSetting(const QString& value);
QString settingValue(UiLanguage language);

// The user's choice (the settings file's, read by the caller) where there is
// one, else the locale.
UiLanguage choose(std::optional<UiLanguage> chosen, const QString& localeName);

} // namespace language

// The catalogues installed into the application for one language: ours for
// English, Qt's own (dialog buttons) for Russian where they are installed.
// They are removed again when this goes.
class Translations {
public:
    Translations();
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // False when the program's own catalogue could not be loaded; the texts
    // then stay Russian.
    bool install(UiLanguage language);
    void remove();

private:
    std::unique_ptr<QTranslator> m_own;
    std::unique_ptr<QTranslator> m_qt;
};

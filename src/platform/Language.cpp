/*
 * Picks the interface language and installs the matching translator. A stored setting goes through
 * fromSetting and, when it names a language, wins in choose over the locale; the result is what
 * Translations::install takes. Each install first removes what an earlier one put in, so a
 * Translations object has at most one translator installed.
 */
#include "platform/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace language {

// be_BY.UTF-8@latin is cut to be_BY.UTF-8, then be_BY, then be, which gives Russian; a blank name
// counts like C.
UiLanguage forLocale(const QString& localeName) {
    // ll_CC.codeset@modifier: only the language part decides.
    const QString lang = localeName.trimmed()
                             .section(QLatin1Char('@'), 0, 0)
                             .section(QLatin1Char('.'), 0, 0)
                             .section(QLatin1Char('_'), 0, 0)
                             .toLower();
    if (lang.isEmpty() || lang == QLatin1String("c") || lang == QLatin1String("posix") ||
        lang == QLatin1String("ru") || lang == QLatin1String("uk") || lang == QLatin1String("be"))
        return UiLanguage::Russian;
    return UiLanguage::English;
}

QString localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(name);
        // A variable set to an empty string counts as unset, so the next one is tried.
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

std::optional<UiLanguage> fromSetting(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("ru"))
        return UiLanguage::Russian;
    if (v == QLatin1String("en"))
        return UiLanguage::English;
    return std::nullopt;
}

QString settingValue(UiLanguage language) {
    return language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("ru");
}

UiLanguage choose(std::optional<UiLanguage> chosen, const QString& localeName) {
    return chosen.value_or(forLocale(localeName));
}

} // namespace language

Translations::Translations() = default;

Translations::~Translations() {
    remove();
}

bool Translations::install(UiLanguage language) {
    remove();
    if (language == UiLanguage::English) {
        m_own = std::make_unique<QTranslator>();
        if (!m_own->load(QStringLiteral(":/i18n/velkor_en.qm"))) {
            // The earlier translator is already gone here, so a failed load leaves none installed.
            m_own.reset();
            return false;
        }
        QCoreApplication::installTranslator(m_own.get());
        return true;
    }
    // The texts are Russian already; only Qt's own buttons need a catalogue.
    m_qt = std::make_unique<QTranslator>();
    if (m_qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qt.get());
    else
        m_qt.reset();
    // A missing Qt catalogue is no failure: Qt's buttons merely stay untranslated.
    return true;
}

void Translations::remove() {
    for (auto* t : {&m_own, &m_qt}) {
        if (*t) {
            // The application keeps a bare pointer, so the translator is taken out before it is
            // destroyed.
            QCoreApplication::removeTranslator(t->get());
            t->reset();
        }
    }
}

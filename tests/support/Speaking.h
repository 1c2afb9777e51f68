#pragma once

#include "platform/Language.h"

#include <QLocale>
#include <gtest/gtest.h>

// While it lives, the program speaks `language`, and English comes with an
// English locale, as a session in that language has; the tests' own default
// is Russian with the Russian locale.
class Speaking {
public:
    explicit Speaking(UiLanguage language) {
        if (language == UiLanguage::English) {
            EXPECT_TRUE(m_catalogue.install(UiLanguage::English));
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        }
    }
    ~Speaking() { QLocale::setDefault(m_locale); }
    Speaking(const Speaking&) = delete;
    Speaking& operator=(const Speaking&) = delete;

private:
    QLocale m_locale;
    Translations m_catalogue;
};

class InEnglish : public Speaking {
public:
    InEnglish() : Speaking(UiLanguage::English) {}
};

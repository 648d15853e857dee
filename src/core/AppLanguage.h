#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The application's language as the user's desktop sets it (LANGUAGE, LC_MESSAGES,
// LANG): the first preferred UI language, e.g. "pt-BR". Each function takes the list
// of preferred languages so tests can give their own; by default the system's.
namespace AppLanguage {

// The first preferred language, "en" when there is none (or only the "C" locale).
QString preferredLocalization(const QStringList &uiLanguages = QLocale::system().uiLanguages());

// The first two characters of the preferred language: "pt" for "pt-BR".
QString appLanguageCode(const QStringList &uiLanguages = QLocale::system().uiLanguages());

// Right to left when the preferred language is written right to left.
Qt::LayoutDirection appLayoutDirection(const QStringList &uiLanguages = QLocale::system().uiLanguages());

// The English name of the language that prompts ask answers in by default: one of
// English, Arabic, French, Spanish and German; English for any other language.
QString promptLanguageName(const QStringList &uiLanguages = QLocale::system().uiLanguages());

} // namespace AppLanguage

#pragma once

#include <QString>

namespace orvel {

// The program speaks English and Japanese. language: "en", "ja", or empty
// for the desktop's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; a language the
// program does not speak gives English). Installs the program's
// translation, which is built into it, and for Japanese Qt's own for its
// standard buttons and dialogs; English takes only its plural forms from
// it. Returns the language the program speaks now: "en" or "ja".
QString InstallTranslations(const QString& language);

} // namespace orvel

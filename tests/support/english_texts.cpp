// Linked into every test program whose application object runs: the
// program's texts in English, with their plural forms, as the program
// speaks them on an English desktop, whatever this machine's locale.

#include "base/translations.h"

#include <QCoreApplication>

namespace {

void SpeakEnglish()
{
    orvel::InstallTranslations(QStringLiteral("en"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(SpeakEnglish)

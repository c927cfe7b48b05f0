#include "base/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvel {

QString InstallTranslations(const QString& language)
{
    // Once for the program; a second call replaces what the first put in.
    static QTranslator* ours = nullptr;
    static QTranslator* qts = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    for (QTranslator** translator : {&ours, &qts}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
        }
        *translator = new QTranslator(app);
    }
    const QLocale wanted = language.isEmpty() ? QLocale::system() : QLocale(language);
    // A language the program does not speak: English, with its plurals.
    if (ours->load(wanted, QStringLiteral("orvelplayer"), QStringLiteral("_"), QStringLiteral(":/i18n")) ||
        ours->load(QStringLiteral(":/i18n/orvelplayer_en.qm")))
        QCoreApplication::installTranslator(ours);
    const QString spoken =
        ours->language().startsWith(QLatin1String("ja")) ? QStringLiteral("ja") : QStringLiteral("en");
    // Qt's own Japanese (Debian's qt6-translations-l10n) for "Cancel", "Yes"
    // and its dialogs; without it they stay English.
    if (spoken == QLatin1String("ja") &&
        qts->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qts);
    return spoken;
}

} // namespace orvel

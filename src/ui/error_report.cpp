/*
 * Turns exceptions into a modal message box. RunReported guards one callable and
 * TOrvelApplication::notify guards event delivery; both hand the caught message, read as UTF-8, to
 * ShowErrorReport, which returns unless the user picks Cancel.
 */
#include "ui/error_report.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdlib>
#include <exception>

namespace orvel {

QString ErrorReportText(const QString& message)
{
    QString text = message;
    // A sentence ends with its full stop, a Japanese one with its own.
    constexpr QChar ideographicStop(0x3002);
    // The last character picks the stop: "Disk full" gets ".", a text ending at U+3000 or above
    // gets U+3002. back() needs the non-empty test before it.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(ideographicStop))
        text += text.back().unicode() >= 0x3000 ? ideographicStop : QLatin1Char('.');
    else if (text.isEmpty())
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\n") +
           QCoreApplication::translate("TErrorReport", "Press Ok to ignore and risk data corruption.\n"
                                                       "Press Cancel to kill the program.");
}

void ShowErrorReport(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("OrvelPlayer"), ErrorReportText(message),
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorReport"));
    // Keeps a message holding something like "<b>" from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    if (box.exec() == QMessageBox::Cancel)
        std::_Exit(EXIT_FAILURE); // "kill the program": nothing more runs, nothing is saved
}

void RunReported(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    } catch (...) {
        // What is not a std::exception has no what() to show, so a fixed text stands in.
        ShowErrorReport(QCoreApplication::translate("TErrorReport", "Unexpected error"));
    }
}

TOrvelApplication::TOrvelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TOrvelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorReport(QCoreApplication::translate("TErrorReport", "Unexpected error"));
    }
    // Reached only after a caught exception; the event then counts as not handled.
    return false;
}

} // namespace orvel

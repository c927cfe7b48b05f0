#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace orvel {

// The program's standard error report: a message box with the error's
// message that lets the user go on (OK) or end the program at once (Cancel).
void ShowErrorReport(const QString& message);

// The text the report shows for a message.
QString ErrorReportText(const QString& message);

// Runs f; an error it raises is shown by the error report.
void RunReported(const std::function<void()>& f);

// The application object: an error that escapes an event handler ends the
// handler and reaches the error report instead of ending the program.
class TOrvelApplication : public QApplication {
public:
    TOrvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace orvel

#pragma once

#include <QApplication>
#include <QString>

#include <concepts>
#include <functional>

namespace orvel {

// The program's standard error report: a message box with the error's
// message that lets the user go on (OK) or end the program at once (Cancel).
void ShowErrorReport(const QString& message);

// The text the report shows for a message.
QString ErrorReportText(const QString& message);

// Runs f; an error it raises is shown by the error report.
void RunReported(const std::function<void()>& f);

// A slot that shows what f raises in the error report itself: an exception
// must not unwind through Qt's signal and event code. It takes whatever
// the signal passes on to f.
template <typename F>
auto Reported(F f)
{
    // Constrained, so that Qt finds how many of the signal's arguments f takes.
    return [f = std::move(f)](auto&&... args) requires std::invocable<const F&, decltype(args)...>
    {
        RunReported([&] { f(args...); });
    };
}

// The application object. The handlers report their errors themselves
// (Reported); one that escapes all the same ends at the error report
// rather than ending the program.
class TOrvelApplication : public QApplication {
public:
    TOrvelApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace orvel

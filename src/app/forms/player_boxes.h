#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace orvel {

struct TBatchFailure;

// The main window's message boxes, each open over parent without a loop of
// its own; what the user answers comes to a slot, once.
class TPlayerBoxes {
    Q_DECLARE_TR_FUNCTIONS(TPlayerBoxes)

public:
    // A yes-or-no question named name; answer runs with the answer. Returns
    // what withdraws the question while it is open, answering No.
    static std::function<void()> Ask(QWidget& parent, const QString& name, const QString& question,
                                     std::function<void(bool yes)> answer, bool yesByDefault);
    // A warning; closed runs once the box is closed.
    static void Tell(QWidget& parent, const QString& message, std::function<void()> closed);
    // The pieces a batch could not fetch, each with its title and why.
    static void BatchFailures(QWidget& parent, const std::vector<TBatchFailure>& failures);
    // After an update against the demo site that gave no answer: leads the
    // user to the site's setting (site runs when the user asks for it).
    static void OfferSiteSettings(QWidget& parent, const QString& demoSite, std::function<void()> site);
};

} // namespace orvel

#pragma once

#include <QObject>
#include <QString>

namespace orvel {

class TFlowWindow;

// "Play ...": starts Muse on the score selected in the file pane, with the
// ticked switches, as a process of its own that is never waited for. Its
// first seconds are watched all the same: when Muse (or Wine, which runs
// it) ends at once with an error, the status line says so, with Wine's
// first error line.
class TPlayFlow : public QObject {
    Q_OBJECT
public:
    explicit TPlayFlow(TFlowWindow& window, QObject* parent = nullptr);
    // Throws TOrvelError when the system refuses to start Muse.
    void Run();

    // How long a start is watched.
    static constexpr int WatchMs = 5000;

private:
    TFlowWindow& window_;
};

} // namespace orvel

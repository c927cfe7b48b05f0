#pragma once

#include "app/flows/flow.h"

#include <QString>

#include <cstdint>

namespace orvel {

class TFlowWindow;

// "Play ...": starts Muse on a score with the ticked switches, as a process
// of its own that is never waited for, and that plays on when the program
// ends. What Muse (or Wine, which runs it) writes is read as it comes, the
// first 64 KiB kept and the rest dropped, for as long as Muse runs, also
// once the window is gone.
// When Wine or the loader refuses to start Muse, the status line says so at
// once ("Muse did not start: ..."), whenever it comes; a Muse that ends with
// an error says so when it ends ("Muse ended with code N: ..."); an exit
// with 0 says nothing. The flow ends once the process has started or could
// not be started.
class TPlayFlow : public TFlow {
    Q_OBJECT
public:
    explicit TPlayFlow(TFlowWindow& window, QObject* parent = nullptr);
    // score: the file to play, a ".mus"; musePath: Muse, which exists.
    void Start(const QString& score, const QString& musePath, std::uint32_t options);

signals:
    // A Muse this flow started has ended, and what it said is told.
    void playerEnded();

private:
    TFlowWindow& window_;
};

} // namespace orvel

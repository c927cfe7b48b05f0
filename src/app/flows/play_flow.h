#pragma once

#include "app/flows/flow.h"

#include <QString>

#include <cstdint>

namespace orvel {

class TFlowWindow;

// "Play ...": starts Muse on a score with the ticked switches, as a process
// of its own that is never waited for. Its first seconds are watched all
// the same: when Muse (or Wine, which runs it) ends at once with an error,
// the status line says so, with Wine's first error line. The flow ends once
// the process has started or could not be started.
class TPlayFlow : public TFlow {
    Q_OBJECT
public:
    explicit TPlayFlow(TFlowWindow& window, QObject* parent = nullptr);
    // score: the file to play, a ".mus"; musePath: Muse, which exists.
    void Start(const QString& score, const QString& musePath, std::uint32_t options);

    // How long a start is watched.
    static constexpr int WatchMs = 5000;

private:
    TFlowWindow& window_;
};

} // namespace orvel

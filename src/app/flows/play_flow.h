#pragma once

namespace orvel {

class TFlowWindow;

// "Play ...": starts Muse on the score selected in the file pane, with the
// ticked switches, as a process of its own that is never waited for.
class TPlayFlow {
public:
    explicit TPlayFlow(TFlowWindow& window);
    // Throws TOrvelError when the system refuses to start Muse.
    void Run();

private:
    TFlowWindow& window_;
};

} // namespace orvel

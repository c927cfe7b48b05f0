#pragma once

#include <string>

namespace orvel {

class TCatalogueState;
class TDownloadDatabaseDialog;
class TFlowWindow;

// "Update Orvel database ...": every listing page of every genre through
// the update dialog; then the marks are carried over, the catalogue is
// replaced and saved twice, and the whole list shown again. A failed or
// cancelled run, or a site whose pages hold no listing, changes nothing; a
// catalogue less than half the size of the current one is asked for.
class TUpdateFlow {
public:
    TUpdateFlow(TFlowWindow& window, TCatalogueState& state, TDownloadDatabaseDialog& dialog);
    enum Outcome {
        Done,   // replaced, or failed, or cancelled: the status line says it
        NoDemo, // failed: the site is still the demo's, and it gives no answer
    };
    Outcome Run(const std::string& catalogueBaseUrl);

private:
    // Whether a catalogue of newCount pieces replaces the current one of
    // currentCount; the user answers.
    bool ReplaceWithSmaller(int newCount, int currentCount);

    TFlowWindow& window_;
    TCatalogueState& state_;
    TDownloadDatabaseDialog& dialog_;
};

} // namespace orvel

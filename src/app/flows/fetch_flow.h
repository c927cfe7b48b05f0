#pragma once

#include <string>

namespace orvel {

class TCatalogueState;
class TDownloadLzhDialog;
class TExtractFlow;
class TFlowWindow;

// Fetches a piece's archive through the download dialog, saves it in lzh/
// and extracts it ("Download and Extract this music", a double click or
// Enter on a row, "Force download this music again"). The piece is the row
// selected when the fetch starts: the user may select another meanwhile.
class TFetchFlow {
public:
    TFetchFlow(TFlowWindow& window, TCatalogueState& state, TDownloadLzhDialog& dialog, TExtractFlow& extract);
    // force: fetch even when the archive is there already.
    void Run(bool force, const std::string& rankingBaseUrl);

private:
    TFlowWindow& window_;
    TCatalogueState& state_;
    TDownloadLzhDialog& dialog_;
    TExtractFlow& extract_;
};

} // namespace orvel

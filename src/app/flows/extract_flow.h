#pragma once

#include <string>

namespace orvel {

class TCatalogueState;
class TFlowWindow;

// Extracts a piece's archive from lzh/ into its folder under mus/ and shows
// that folder with the piece's row selected ("Force extract this music",
// and the end of every fetch).
class TExtractFlow {
public:
    TExtractFlow(TFlowWindow& window, TCatalogueState& state);
    // The piece named file; nothing happens when its archive is not there.
    void Run(const std::string& file);

private:
    TFlowWindow& window_;
    TCatalogueState& state_;
};

} // namespace orvel

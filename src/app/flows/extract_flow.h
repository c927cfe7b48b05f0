#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"

#include <QString>

#include <memory>
#include <string>

namespace orvel {

class TCatalogueState;
class TFlowWindow;
class TJob;
class TJobFactory;

// Extracts a piece's archive from lzh/ into its folder under mus/ on a
// worker thread, shown in the status bar, and then shows that folder with
// the piece's row selected ("Force extract this music", and the end of
// every fetch).
class TExtractFlow : public TFlow {
    Q_OBJECT
public:
    TExtractFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent = nullptr);
    ~TExtractFlow() override;

    // The piece named file; nothing happens when its archive is not there.
    void Start(const std::string& file);
    void Cancel() override;

private:
    void Extracted(const TFailure& result);

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    std::string file_;
    QString folder_;
    std::unique_ptr<TJob> job_;
};

} // namespace orvel

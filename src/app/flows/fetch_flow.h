#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"

#include <QString>

#include <memory>
#include <string>

namespace orvel {

class TCatalogueState;
class TExtractFlow;
class TFetchJob;
class TFlowWindow;
class TJob;
class TJobFactory;

// A catalogue piece as a fetch takes it: its number and archive name.
struct TPiece {
    std::string number;
    std::string file;
};

// Fetches a piece's archive through a fetch job shown in the download
// dialog, saves it in lzh/ and extracts it, both on a worker thread shown
// in the status bar ("Download and Extract this music", a double click or
// Enter on a row, "Force download this music again"). However it ends, the
// piece's mark says what is on disk.
class TFetchFlow : public TFlow {
    Q_OBJECT
public:
    TFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, TExtractFlow& extract,
               QObject* parent = nullptr);
    ~TFetchFlow() override;

    // force: fetch even when the archive is there already.
    void Start(const TPiece& piece, bool force, const std::string& rankingBaseUrl);
    void Cancel() override;

private:
    void Fetched(const TFailure& result);
    void Saved(const TFailure& result);
    void Fail(const TFailure& failure);
    void Release();

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    TExtractFlow& extract_;
    TPiece piece_;
    std::unique_ptr<TFetchJob> fetch_;
    std::unique_ptr<TJob> save_;
};

} // namespace orvel

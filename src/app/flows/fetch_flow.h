#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"
#include "fetch/piece.h"

#include <QPointer>

#include <string>

namespace orvel {

class TCatalogueState;
class TFetchJob;
class TFlowWindow;
class TJobFactory;
class TStorePieceJob;

// Fetches a piece's archive through a fetch job shown in the download
// dialog, then stores it (TStorePieceJob: saved in lzh/ and extracted,
// shown in the status bar) and shows the piece's folder ("Download and
// Extract this music", a double click or Enter on a row, "Force download
// this music again"). However it ends, the piece's mark says what is on
// disk.
class TFetchFlow : public TFlow {
    Q_OBJECT
public:
    TFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent = nullptr);
    ~TFetchFlow() override;

    // force: fetch even when the archive is there already.
    void Start(const TPiece& piece, bool force, const std::string& rankingBaseUrl);
    void Cancel() override;

private:
    void Fetched(const TFailure& result);
    void Stored(const TFailure& result);
    void Fail(const TFailure& failure);

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    TPiece piece_;
    QPointer<TFetchJob> fetch_;
    QPointer<TStorePieceJob> store_;
};

} // namespace orvel

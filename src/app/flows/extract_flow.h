#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"
#include "fetch/piece.h"

#include <QPointer>

namespace orvel {

class TFlowWindow;
class TJob;
class TJobFactory;

// Extracts a piece's archive from lzh/ into its folder under mus/ on a
// worker thread, shown in the status bar, and then shows that folder with
// the piece's row selected ("Force extract this music").
class TExtractFlow : public TFlow {
    Q_OBJECT
public:
    TExtractFlow(TFlowWindow& window, TJobFactory& jobs, QObject* parent = nullptr);
    ~TExtractFlow() override;

    // Nothing happens when the piece's archive is not there.
    void Start(const TPiece& piece);
    void Cancel() override;

private:
    void Extracted(const TFailure& result);

    TFlowWindow& window_;
    TJobFactory& jobs_;
    TPiece piece_;
    QPointer<TJob> job_;
};

} // namespace orvel

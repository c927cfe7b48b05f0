#pragma once

#include "app/flows/flow.h"
#include "base/failure.h"
#include "fetch/batch_fetch_job.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace orvel {

class TCatalogueState;
class TFlowWindow;
class TJobFactory;

// "Fetch shown pieces ...": every piece of the shown list that has no
// archive in lzh/ yet, asked for once with their count and size, fetched by
// a batch shown in the status bar while the window stays free to use; each
// piece's mark follows what the batch tells of it. At the end the status
// line says how many were fetched and how many failed; the failures and
// their reasons stay at hand (Failures()).
class TBatchFetchFlow : public TFlow {
    Q_OBJECT
public:
    TBatchFetchFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent = nullptr);
    ~TBatchFetchFlow() override;

    // The pieces are the shown list's as it is now.
    void Start(const std::string& rankingBaseUrl);
    void Cancel() override;

    // What the batch under way is at, for a word of why another command
    // must wait ("3 of 137"); empty when none runs.
    QString Where() const;
    // The batch's question is open (it has not begun to fetch).
    bool Asking() const { return IsRunning() && !job_; }
    // The last batch's failures.
    const std::vector<TBatchFailure>& Failures() const { return failures_; }

signals:
    // A piece's archive is there now, extracted (or not), or it failed.
    void pieceDone(const QString& file);

private:
    void Finished(const TFailure& result);

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    QPointer<TBatchFetchJob> job_;
    std::vector<TBatchFailure> failures_;
    // Withdraws the question while it is open.
    std::function<void()> withdraw_;
};

// "2.6 MB", "340 KB": an archive size as the user reads it.
QString SizeText(qint64 bytes);

} // namespace orvel

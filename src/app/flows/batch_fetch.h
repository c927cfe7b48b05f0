#pragma once

#include "app/flows/fetch_flow.h"
#include "app/flows/flow.h"
#include "base/job.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace orvel {

class TCatalogueState;
class TDownloadSTream;
class TFetchJob;
class TFlowWindow;
class TJobFactory;

// A piece a batch could not fetch, and why.
struct TBatchFailure {
    std::string file;
    TFailure failure;
};

// Fetches pieces one after another, each as a single fetch does (ranking
// answer, link check, archive, save, extraction, mark), in the background:
// one request at a time. A piece that fails leaves nothing of itself and the
// batch goes on; a failure that would fail every piece (the site or its
// proxy silent, refusing or crawling, a full disk) ends the batch with it.
// Cancel stops at once: the piece under way leaves nothing, the pieces done
// stay with their marks.
class TBatchFetchJob : public TJob {
    Q_OBJECT
public:
    TBatchFetchJob(std::vector<TPiece> pieces, std::string rankingBaseUrl, TCatalogueState& state, TJobFactory& jobs,
                   QObject* parent = nullptr);
    ~TBatchFetchJob() override;

    int Count() const { return static_cast<int>(pieces_.size()); }
    // The piece being fetched, counted from 1.
    int Position() const { return index_ + 1; }
    // The pieces fetched so far.
    int Fetched() const { return fetched_; }
    const std::vector<TBatchFailure>& Failures() const { return failures_; }

signals:
    // A piece's archive is there now, extracted (or not: its failure is
    // among the failures).
    void pieceDone(const QString& file);

protected:
    void Run() override;
    void Stop() override;

private:
    // Fetches the next piece that needs it, or ends when all are done.
    void Next();
    void FetchEnded(const TFailure& result);
    // Saves and extracts the fetched archive that waits, unless one is
    // being stored.
    void StoreWaiting();
    void SaveEnded(const TFailure& result);
    void ExtractEnded(const TFailure& result);
    void StoredOne();
    void EndIfDone();
    // piece failed: noted, its mark from the disk; a failure that ends
    // every fetch ends the batch once what was fetched is stored.
    void PieceFailed(int piece, const TFailure& failure);
    void Drop(std::unique_ptr<TJob>& job);
    const TPiece& Piece(int i) const { return pieces_[static_cast<std::size_t>(i)]; }

    std::vector<TPiece> pieces_;
    std::string rankingBaseUrl_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    int index_ = -1;   // the piece being fetched
    int waiting_ = -1; // fetched, waiting to be stored
    int stored_ = -1;  // being saved and extracted
    std::shared_ptr<TDownloadSTream> waitingArchive_;
    int fetched_ = 0;
    TFailure ending_; // what ends the batch early
    std::vector<TBatchFailure> failures_;
    std::unique_ptr<TJob> fetch_;
    std::unique_ptr<TJob> save_;
    std::unique_ptr<TJob> extract_;
};

// "Fetch shown pieces ...": every piece of the shown list that has no
// archive in lzh/ yet, asked for once with their count and size, fetched by
// a batch shown in the status bar while the window stays free to use. At
// the end the status line says how many were fetched and how many failed;
// the failures and their reasons stay at hand (Failures()).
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
    // The last batch's failures.
    const std::vector<TBatchFailure>& Failures() const { return failures_; }

signals:
    void pieceDone(const QString& file);

private:
    void Finished(const TFailure& result);

    TFlowWindow& window_;
    TCatalogueState& state_;
    TJobFactory& jobs_;
    std::unique_ptr<TBatchFetchJob> job_;
    std::vector<TBatchFailure> failures_;
    bool cancelled_ = false; // while the question is open
};

// "2.6 MB", "340 KB": an archive size as the user reads it.
QString SizeText(qint64 bytes);

} // namespace orvel

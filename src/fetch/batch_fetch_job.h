#pragma once

#include "base/job.h"
#include "fetch/piece.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace orvel {

class TDownloadSTream;
class TFetchJob;
class TPieceJobs;

// A piece a batch could not fetch, and why.
struct TBatchFailure {
    TPiece piece;
    TFailure failure;
};

// Fetches pieces one after another, each on the road of a single fetch
// (ranking answer, link check, archive, then TStorePieceJob: save and
// extraction), in the background: one request at a time, each piece
// stored while the next is fetched. A piece whose archive is on disk
// meanwhile is counted as fetched. A piece that fails leaves nothing of
// itself and the batch goes on; a failure that would fail every piece (the
// site or its proxy silent, refusing or crawling, a full disk) ends the
// batch with it once what was fetched is stored. Cancel stops at once: the
// piece under way leaves nothing, the pieces done stay. What happens to
// each piece is told through pieceStarted and pieceEnded; the batch writes
// nothing but the pieces' files.
class TBatchFetchJob : public TJob {
    Q_OBJECT
public:
    TBatchFetchJob(std::vector<TPiece> pieces, std::string rankingBaseUrl, TPieceJobs& jobs, QObject* parent = nullptr);
    ~TBatchFetchJob() override;

    int Count() const { return static_cast<int>(pieces_.size()); }
    const TPiece& Piece(int i) const { return pieces_[static_cast<std::size_t>(i)]; }
    // The piece being fetched, counted from 1.
    int Position() const { return index_ + 1; }
    // The pieces fetched so far.
    int Fetched() const { return fetched_; }
    const std::vector<TBatchFailure>& Failures() const { return failures_; }
    // The pieces begun and not ended: after a Cancel, what they left on
    // disk is what they left before they began.
    std::vector<int> UnderWay() const;

signals:
    // The piece's fetch begins.
    void pieceStarted(int piece);
    // The piece is done with: fetched and extracted (None), or not, and
    // why; its archive may be on disk all the same (it does not extract).
    void pieceEnded(int piece, const orvel::TFailure& failure);

protected:
    void Run() override;
    void Stop() override;

private:
    // Fetches the next piece that needs it, or ends when all are done.
    void Next();
    void FetchEnded(TFetchJob& fetch, const TFailure& result);
    // Stores the fetched archive that waits, unless one is being stored.
    void StoreWaiting();
    void StoreEnded(const TFailure& result, bool saved);
    void EndIfDone();
    // The piece failed: noted; a failure that ends every fetch ends the
    // batch once what was fetched is stored.
    void PieceFailed(int piece, const TFailure& failure);

    std::vector<TPiece> pieces_;
    std::string rankingBaseUrl_;
    TPieceJobs& jobs_;
    int index_ = -1;   // the piece being fetched
    int waiting_ = -1; // fetched, waiting to be stored
    int stored_ = -1;  // being saved and extracted
    std::shared_ptr<TDownloadSTream> waitingArchive_;
    int fetched_ = 0;
    TFailure ending_; // what ends the batch early
    std::vector<TBatchFailure> failures_;
    QPointer<TJob> fetch_;
    QPointer<TJob> store_;
};

} // namespace orvel

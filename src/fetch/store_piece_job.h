#pragma once

#include "base/job.h"
#include "fetch/piece.h"

#include <QPointer>

#include <memory>

namespace orvel {

class TDownloadSTream;
class TPieceJobs;

// What becomes of a fetched archive, one road for every fetch: saved in
// its place, replacing what was there atomically (a failed or cancelled
// save keeps it), then extracted into the piece's folder, both on worker
// threads. saved tells that the archive is on disk; the job then ends with
// the extraction's result. Fails with the save's reason (Saved() false) or
// the extraction's (Saved() true).
class TStorePieceJob : public TJob {
    Q_OBJECT
public:
    TStorePieceJob(TPieceJobs& jobs, std::shared_ptr<const TDownloadSTream> archive, TPiece piece,
                   QObject* parent = nullptr);
    ~TStorePieceJob() override;

    bool Saved() const { return saved_; }

signals:
    // The archive is in its place; the extraction begins.
    void saved();

protected:
    void Run() override;
    void Stop() override;

private:
    void SaveEnded(const TFailure& result);
    void ExtractEnded(const TFailure& result);
    // Starts a step's job, made by make, as the job's child; next then
    // runs with its result.
    template <typename Make>
    void Step(const QString& text, Make&& make, void (TStorePieceJob::*next)(const TFailure&));

    TPieceJobs& jobs_;
    std::shared_ptr<const TDownloadSTream> archive_;
    TPiece piece_;
    bool saved_ = false;
    QPointer<TJob> step_;
};

} // namespace orvel

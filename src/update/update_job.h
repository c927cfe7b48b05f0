#pragma once

#include "base/job.h"
#include "catalogue/catalogue_db.h"
#include "net/download_stream.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace orvel {

class TTransfer;

// The catalogue update as a job: for each of the twelve genres in turn,
// every listing page of that genre, one after another until a page shows no
// next page, parsed into Records(). The next page (or the next genre's
// first) is asked for as soon as a page has arrived and is parsed while it
// comes: the same requests in the same order, less waiting. A page that does not arrive whole with status
// 200 ends the job with its failure; a site whose pages hold no listing at
// all ends it with NoListing. On success the records are sorted by Number,
// highest first.
class TUpdateJob : public TJob {
    Q_OBJECT
public:
    // catalogueBaseUrl: the base of the listing endpoint, ending in "/".
    explicit TUpdateJob(std::string catalogueBaseUrl, QObject* parent = nullptr);
    ~TUpdateJob() override;

    // The genre being fetched, and its bytes so far (all its pages).
    int GenreIndex() const { return genre_; }
    std::int64_t ReceivedBytes() const { return received_; }
    // The records of the pages parsed; the whole catalogue after success.
    TOrvelDatabase& Records() { return records_; }

signals:
    void genreStarted(int genre);
    // A page of genre has arrived and is being parsed.
    void pageArrived(int genre, qint64 receivedBytes);
    void genreDone(int genre);

protected:
    void Run() override;
    void Stop() override;
    // What a job made for a test fills in: the records, then Finish.
    TOrvelDatabase records_;

private:
    void StartGenre(int genre);
    void RequestPage(int page);
    void PageFinished(const TFailure& result);
    void AllGenresDone();

    std::string baseUrl_;
    int genre_ = 0;
    int page_ = 0;
    // Wider than a page can be: one genre's pages together may pass 2 GiB.
    std::int64_t received_ = 0;
    std::int64_t receivedBeforePage_ = 0;
    // A site that answers with pages of its own (a mistyped address, a
    // portal, maintenance) must not replace the catalogue with nothing.
    bool listingSeen_ = false;
    TDownloadSTream stream_;
    // A child of the job that goes by itself once finished (or with the job).
    QPointer<TTransfer> transfer_;
};

} // namespace orvel

#include "update/update_job.h"

#include "catalogue/site_urls.h"
#include "net/html_text.h"
#include "net/transfer.h"
#include "update/listing_parser.h"

#include <exception>

namespace orvel {

TUpdateJob::TUpdateJob(std::string catalogueBaseUrl, QObject* parent)
    : TJob(parent), baseUrl_(std::move(catalogueBaseUrl))
{
}

TUpdateJob::~TUpdateJob()
{
    Stop();
}

void TUpdateJob::Run()
{
    records_.Clear();
    StartGenre(0);
}

void TUpdateJob::Stop()
{
    if (transfer_)
        transfer_->Cancel();
    transfer_ = nullptr;
    stream_.Clear();
}

void TUpdateJob::StartGenre(int genre)
{
    genre_ = genre;
    received_ = 0;
    emit genreStarted(genre_);
    if (!IsFinished())
        RequestPage(0);
}

void TUpdateJob::RequestPage(int page)
{
    page_ = page;
    receivedBeforePage_ = received_;
    auto* transfer = new TTransfer(stream_, ListingUrl(baseUrl_, genre_, page), 200, this);
    transfer->SetAutoDelete(true);
    transfer_ = transfer;
    connect(transfer, &TJob::progress, this, [this](qint64 done, qint64) {
        received_ = receivedBeforePage_ + done;
        emit progress(received_, -1);
    });
    // Only the page asked for last is heard; a cancelled one says nothing.
    connect(transfer, &TJob::finished, this, [this, transfer](const TFailure& result) {
        if (transfer == transfer_ && !IsFinished())
            PageFinished(result);
    });
    transfer->Start();
}

void TUpdateJob::PageFinished(const TFailure& result)
{
    if (result.Failed()) {
        Finish(result);
        Stop();
        return;
    }
    const std::string text = StreamToText(stream_);
    stream_.Empty(); // the next page's transfer reuses the block
    const TListingShape shape = ListingShape(text);
    listingSeen_ = listingSeen_ || shape.hasTable;
    const int genre = genre_;
    const std::int64_t received = received_;
    const bool lastGenre = genre + 1 >= static_cast<int>(GenreNames.size());
    // The next request goes out at once and is answered while this page is
    // parsed: the next page of this genre, or the next genre's first. The
    // same requests in the same order, less waiting.
    if (shape.hasNextPage) {
        RequestPage(page_ + 1);
    } else if (!lastGenre) {
        genre_ = genre + 1;
        received_ = 0;
        RequestPage(0);
    }
    emit pageArrived(genre, received);
    // A Cancel in answer to a signal ends the job there.
    if (IsFinished())
        return;
    try {
        ParseListingPage(text, genre, records_);
    } catch (const std::exception& e) {
        Finish(TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what())));
        Stop();
        return;
    }
    if (shape.hasNextPage)
        return;
    emit genreDone(genre);
    if (IsFinished())
        return;
    if (lastGenre)
        AllGenresDone();
    else
        emit genreStarted(genre + 1);
}

void TUpdateJob::AllGenresDone()
{
    Stop();
    if (!listingSeen_) {
        Finish(TFailure::Of(FailureKind::NoListing));
        return;
    }
    records_.Sort(Number, false);
    Finish({});
}

} // namespace orvel

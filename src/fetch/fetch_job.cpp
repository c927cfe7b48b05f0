#include "fetch/fetch_job.h"

#include "base/ascii.h"
#include "catalogue/site_urls.h"
#include "net/html_text.h"
#include "net/transfer.h"
#include "net/url.h"

#include <algorithm>

namespace orvel {

TFetchJob::TFetchJob(std::string rankingBaseUrl, const std::string& number, std::string file, QObject* parent)
    : TJob(parent), rankingBaseUrl_(std::move(rankingBaseUrl)), file_(std::move(file)),
      stream_(std::make_shared<TDownloadSTream>())
{
    // The catalogue pads the number with blanks.
    const auto first =
        std::find_if(number.begin(), number.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
    key_.assign(first, number.end());
}

TFetchJob::~TFetchJob()
{
    Stop();
}

void TFetchJob::Stop()
{
    if (transfer_)
        transfer_->Cancel();
    transfer_ = nullptr;
}

void TFetchJob::Run()
{
    rankingUrl_ = RankingUrl(rankingBaseUrl_, key_);
    StartStage(RankingStage, rankingUrl_, 302);
}

void TFetchJob::StartStage(Stage stage, const std::string& url, int expectedStatus)
{
    auto* transfer = new TTransfer(*stream_, url, expectedStatus, this);
    transfer->SetAutoDelete(true);
    transfer_ = transfer;
    // The bytes of either answer: a site that drips its answer shows it.
    connect(transfer, &TJob::progress, this, &TJob::progress);
    if (stage == ArchiveStage)
        connect(transfer, &TTransfer::headersAccepted, this, &TFetchJob::archiveAnnounced);
    connect(transfer, &TJob::finished, this, [this, transfer, stage](const TFailure& result) {
        if (transfer != transfer_ || IsFinished())
            return;
        transfer_ = nullptr;
        if (stage == RankingStage)
            RankingArrived(result);
        else
            Finish(result);
    });
    emit stageStarted(stage);
    // A Cancel in answer to the signal has ended the job already.
    if (!IsFinished())
        transfer->Start();
}

void TFetchJob::RankingArrived(const TFailure& result)
{
    if (result.Failed()) {
        Finish(result);
        return;
    }
    // The ranking answer's first link names the archive; the catalogue must
    // expect that very file. A link to another file tells that the
    // catalogue is older than the site.
    const std::string link = TextBetween(StreamToText(*stream_), "<a href=\"", "\"");
    if (!EqualsNoCase(LastPathSegment(link), file_)) {
        Finish(TFailure::Of(link.empty() ? FailureKind::NoArchiveLink : FailureKind::LinkMismatch));
        return;
    }
    // The link is read as a browser reads it on that page: relative to the
    // ranking's address, and only to the web.
    const std::string archive = ResolveLink(rankingUrl_, link);
    if (const std::string scheme = UrlScheme(archive); scheme != "http" && scheme != "https") {
        Finish(TFailure::Of(FailureKind::LinkScheme, QString::fromStdString(link)));
        return;
    }
    StartStage(ArchiveStage, archive, 200);
}

} // namespace orvel

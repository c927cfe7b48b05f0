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
    DropTransfer(transfer_, this);
}

void TFetchJob::Run()
{
    rankingUrl_ = RankingUrl(rankingBaseUrl_, key_);
    StartStage(RankingStage, rankingUrl_, 302);
}

void TFetchJob::StartStage(Stage stage, const std::string& url, int expectedStatus)
{
    DropTransfer(transfer_, this);
    transfer_ = new TTransfer(*stream_, url, expectedStatus, this);
    // The bytes of either answer: a site that drips its answer shows it.
    connect(transfer_, &TJob::progress, this, &TJob::progress);
    if (stage == ArchiveStage) {
        connect(transfer_, &TTransfer::headersAccepted, this, &TFetchJob::archiveAnnounced);
        connect(transfer_, &TJob::finished, this, [this](const TFailure& result) {
            Finish(result);
            DropTransfer(transfer_, this);
        });
    } else {
        connect(transfer_, &TJob::finished, this, &TFetchJob::RankingArrived);
    }
    emit stageStarted(stage);
    // A Cancel in answer to the signal has ended the job already.
    if (transfer_)
        transfer_->Start();
}

void TFetchJob::RankingArrived(const TFailure& result)
{
    if (result.Failed()) {
        Finish(result);
        DropTransfer(transfer_, this);
        return;
    }
    // The ranking answer's first link names the archive; the catalogue must
    // expect that very file. A link to another file tells that the
    // catalogue is older than the site.
    const std::string link = TextBetween(StreamToText(*stream_), "<a href=\"", "\"");
    if (!EqualsNoCase(LastPathSegment(link), file_)) {
        Finish(TFailure::Of(link.empty() ? FailureKind::NoArchiveLink : FailureKind::LinkMismatch));
        DropTransfer(transfer_, this);
        return;
    }
    // The link is read as a browser reads it on that page: relative to the
    // ranking's address, and only to the web.
    const std::string archive = ResolveLink(rankingUrl_, link);
    if (const std::string scheme = UrlScheme(archive); scheme != "http" && scheme != "https") {
        Finish(TFailure::Of(FailureKind::LinkScheme, QString::fromStdString(link)));
        DropTransfer(transfer_, this);
        return;
    }
    StartStage(ArchiveStage, archive, 200);
}

} // namespace orvel

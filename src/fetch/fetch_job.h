#pragma once

#include "base/job.h"
#include "net/download_stream.h"

#include <QPointer>

#include <memory>
#include <string>

namespace orvel {

class TTransfer;

// One piece's archive fetched into memory, as a job: first the site's
// download-ranking answer (302), whose first link must name the archive the
// catalogue expects (NoArchiveLink, LinkMismatch), then the archive itself
// (200) from that link, read against the ranking's address (a link to
// anything but http or https: LinkScheme). Nothing is written: after
// success Archive() holds the bytes.
class TFetchJob : public TJob {
    Q_OBJECT
public:
    enum Stage { RankingStage, ArchiveStage };

    // rankingBaseUrl: the base of the download-ranking endpoint, ending in
    // "/"; number: the piece's number (leading blanks are dropped); file:
    // the archive the catalogue expects.
    TFetchJob(std::string rankingBaseUrl, const std::string& number, std::string file, QObject* parent = nullptr);
    ~TFetchJob() override;

    const std::string& FileName() const { return file_; }
    // The last answer's body; the archive after success.
    const std::shared_ptr<TDownloadSTream>& Archive() const { return stream_; }

signals:
    // A stage begins; progress then tells the bytes of its answer.
    void stageStarted(int stage);
    // The archive's size is known (-1 when the site does not say).
    void archiveAnnounced(qint64 total);

protected:
    void Run() override;
    void Stop() override;

private:
    void RankingArrived(const TFailure& result);
    void StartStage(Stage stage, const std::string& url, int expectedStatus);

    std::string rankingBaseUrl_;
    std::string rankingUrl_;
    std::string key_;
    std::string file_;
    std::shared_ptr<TDownloadSTream> stream_;
    // A child of the job that goes by itself once finished (or with the job).
    QPointer<TTransfer> transfer_;
};

} // namespace orvel

/*
 * Builds a new job for each step of a piece's road and hands it over as a unique_ptr, so the
 * caller owns the job and decides how long it lives.
 */
#include "fetch/piece_jobs.h"

#include "fetch/archive_jobs.h"
#include "fetch/fetch_job.h"

namespace orvel {

std::unique_ptr<TFetchJob> TPieceJobs::Fetch(const std::string& rankingBaseUrl, const std::string& number,
                                             const std::string& file)
{
    return std::make_unique<TFetchJob>(rankingBaseUrl, number, file);
}

std::unique_ptr<TJob> TPieceJobs::Save(std::shared_ptr<const TDownloadSTream> bytes, const QString& path,
                                       const QString& name)
{
    return std::make_unique<TSaveArchiveJob>(std::move(bytes), path, name);
}

std::unique_ptr<TJob> TPieceJobs::Extract(const QString& archivePath, const QString& folder)
{
    // toStdString encodes both paths as UTF-8, whatever the locale.
    return std::make_unique<TExtractJob>(archivePath.toStdString(), folder.toStdString());
}

} // namespace orvel

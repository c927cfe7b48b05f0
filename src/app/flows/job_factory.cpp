/*
 * Builds the real jobs for the flows, one virtual method per kind, each handing its caller sole
 * ownership. The jobs are only constructed here. Starting them is left to whoever runs them.
 */
#include "app/flows/job_factory.h"

#include "fetch/archive_jobs.h"
#include "fetch/fetch_job.h"
#include "update/update_job.h"

namespace orvel {

std::unique_ptr<TUpdateJob> TJobFactory::Update(const std::string& catalogueBaseUrl)
{
    return std::make_unique<TUpdateJob>(catalogueBaseUrl);
}

std::unique_ptr<TFetchJob> TJobFactory::Fetch(const std::string& rankingBaseUrl, const std::string& number,
                                              const std::string& file)
{
    return std::make_unique<TFetchJob>(rankingBaseUrl, number, file);
}

std::unique_ptr<TJob> TJobFactory::Save(std::shared_ptr<const TDownloadSTream> bytes, const QString& path,
                                        const QString& name)
{
    // Moves the caller's share of the bytes on, so the downloaded data itself is not copied here.
    return std::make_unique<TSaveArchiveJob>(std::move(bytes), path, name);
}

std::unique_ptr<TJob> TJobFactory::Extract(const QString& archivePath, const QString& folder)
{
    return std::make_unique<TExtractJob>(archivePath.toStdString(), folder.toStdString());
}

} // namespace orvel

#pragma once

#include <QString>

#include <memory>
#include <string>

namespace orvel {

class TDownloadSTream;
class TFetchJob;
class TJob;

// Makes the jobs a piece's road takes: the fetch of its archive, the save
// and the extraction. The program's makes the real ones; a test gives the
// flows jobs of its own.
class TPieceJobs {
public:
    virtual ~TPieceJobs() = default;
    virtual std::unique_ptr<TFetchJob> Fetch(const std::string& rankingBaseUrl, const std::string& number,
                                             const std::string& file);
    // name: the archive's file name, for the reason of a failure.
    virtual std::unique_ptr<TJob> Save(std::shared_ptr<const TDownloadSTream> bytes, const QString& path,
                                       const QString& name);
    virtual std::unique_ptr<TJob> Extract(const QString& archivePath, const QString& folder);
};

} // namespace orvel

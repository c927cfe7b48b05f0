#pragma once

#include "base/job.h"

#include <QString>

#include <memory>
#include <string>

class QTimer;

namespace orvel {

class TDownloadSTream;
struct TExtractControl;

// Saves a fetched archive's bytes to path on a worker thread, replacing
// the file atomically: a cancelled or failed save leaves what was there.
// Fails with WriteFailed ("cannot write <name>: disk full").
class TSaveArchiveJob : public TJob {
    Q_OBJECT
public:
    TSaveArchiveJob(std::shared_ptr<const TDownloadSTream> bytes, QString path, QString name,
                    QObject* parent = nullptr);
    ~TSaveArchiveJob() override;

protected:
    void Run() override;
    void Stop() override;

private:
    struct Shared;
    std::shared_ptr<const TDownloadSTream> bytes_;
    QString path_;
    QString name_;
    std::shared_ptr<Shared> shared_;
    QTimer* progressTimer_;
};

// Extracts an archive into a piece's folder on a worker thread
// (ExtractArchive, which takes both paths as they are, whatever they hold);
// the folder is made when missing. A failed or cancelled extraction leaves
// nothing of itself, nor a folder it made. Fails with the extraction's
// reason (NotAnArchive, MemberDamaged, MemberTooLarge, ...), or Error when
// a decoder ran out of memory.
class TExtractJob : public TJob {
    Q_OBJECT
public:
    TExtractJob(std::string archivePath, std::string folder, QObject* parent = nullptr);
    ~TExtractJob() override;

protected:
    void Run() override;
    void Stop() override;

private:
    std::string archivePath_;
    std::string folder_;
    std::shared_ptr<TExtractControl> control_;
    QTimer* progressTimer_;
};

// What an extraction's result (an UnlhaResult) means to the user; Error
// for a number that is none.
TFailure ExtractionFailure(int unlhaResult);

} // namespace orvel

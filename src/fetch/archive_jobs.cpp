/*
 * Runs two slow jobs on a worker, saving a fetched archive and extracting one into a folder, and
 * reports each outcome as a TFailure. Run starts a timer and hands RunOnWorker two functions: the
 * first does the work and updates atomic counters, the second stops the timer and passes the
 * result to Finish. Meanwhile the timer turns the counters into progress signals. Job and worker
 * share those counters and a cancel flag through a shared_ptr, so Stop, which the destructors call
 * too, only raises the flag and stops the timer.
 */
#include "fetch/archive_jobs.h"

#include "base/atomic_file.h"
#include "base/orvel_error.h"
#include "base/worker.h"
#include "fetch/unlha_archive.h"
#include "net/download_stream.h"

#include <QTimer>

#include <atomic>
#include <filesystem>
#include <exception>

namespace orvel {

namespace {

// How often a worker's progress is shown.
constexpr int ProgressMs = 100;

QTimer* ProgressTimer(TJob* job)
{
    auto* timer = new QTimer(job);
    timer->setInterval(ProgressMs);
    return timer;
}

} // namespace

// Held by both the job and the worker's function, so it outlives a job destroyed during the write.
// The job sets cancel and the worker reads it; written goes the other way.
struct TSaveArchiveJob::Shared {
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> written{0};
};

TSaveArchiveJob::TSaveArchiveJob(std::shared_ptr<const TDownloadSTream> bytes, QString path, QString name,
                                 QObject* parent)
    : TJob(parent), bytes_(std::move(bytes)), path_(std::move(path)), name_(std::move(name)),
      shared_(std::make_shared<Shared>()), progressTimer_(ProgressTimer(this))
{
    connect(progressTimer_, &QTimer::timeout, this,
            [this] { emit progress(static_cast<qint64>(shared_->written.load()), bytes_->GetSize()); });
}

TSaveArchiveJob::~TSaveArchiveJob()
{
    Stop();
}

void TSaveArchiveJob::Stop()
{
    // Only a request: the worker reads the flag in its write callback, so writing goes on until
    // the next call of it.
    shared_->cancel = true;
    progressTimer_->stop();
}

void TSaveArchiveJob::Run()
{
    progressTimer_->start();
    // The worker's function captures copies and not this, because the job may be gone while it
    // still runs.
    RunOnWorker<TFailure>(
        this,
        [bytes = bytes_, path = path_.toStdString(), name = name_, shared = shared_]() -> TFailure {
            try {
                // A view, not a copy: the captured bytes pointer keeps the memory alive during the
                // write.
                const std::string_view content(bytes->Memory(), static_cast<std::size_t>(bytes->GetSize()));
                // A fetched archive can be fetched again: no wait for the disk.
                const bool whole = WriteFileAtomically(path, content, false, [&](std::uint64_t written) {
                    shared->written = written;
                    // False asks the write to stop. A write that does not come out whole is
                    // reported as Cancelled; errors arrive as exceptions instead.
                    return !shared->cancel;
                });
                return whole ? TFailure{} : TFailure::Of(FailureKind::Cancelled);
            } catch (const TOrvelError& e) {
                return TFailure::Of(FailureKind::WriteFailed, name, QString::fromStdString(e.Reason()));
            } catch (const std::exception& e) {
                return TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what()));
            }
        },
        [this](const TFailure& result) {
            // Stopped before Finish, so that no progress signal follows the result.
            progressTimer_->stop();
            Finish(result);
        });
}

TExtractJob::TExtractJob(std::string archivePath, std::string folder, QObject* parent)
    : TJob(parent), archivePath_(std::move(archivePath)), folder_(std::move(folder)),
      control_(std::make_shared<TExtractControl>()), progressTimer_(ProgressTimer(this))
{
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        // Loaded once, so the value tested is the value sent even if the worker changes it
        // meanwhile. Zero means no total is known yet: 4096 bytes written with 0 announced gives
        // progress(4096, -1).
        const auto announced = control_->announced.load();
        emit progress(static_cast<qint64>(control_->written.load()), announced ? qint64(announced) : -1);
    });
}

TExtractJob::~TExtractJob()
{
    Stop();
}

void TExtractJob::Stop()
{
    control_->cancel = true;
    progressTimer_->stop();
}

void TExtractJob::Run()
{
    progressTimer_->start();
    // The piece's folder is made here when missing, and goes again on the
    // worker when the extraction fails or is cancelled: after the worker has
    // removed its own temporary files, so nothing races the removal.
    std::error_code error;
    const std::filesystem::path folder(folder_);
    // True only when this call made the folder, which decides whether a failure may remove it.
    // create_directory makes just the last level, so the parent must exist. Errors do not throw
    // here; the extraction runs either way and its result is what gets reported.
    const bool madeFolder =
        !std::filesystem::is_directory(folder, error) && std::filesystem::create_directory(folder, error);
    RunOnWorker<TFailure>(
        this,
        [archive = archivePath_, folder, madeFolder, control = control_] {
            TFailure failure;
            try {
                // The raw pointer stays valid throughout, since the capture holds a share in the
                // control block.
                failure = ExtractionFailure(ExtractArchive(archive, folder.string(), control.get()));
            } catch (const std::exception& e) {
                // Out of memory in a decoder: the archive is not extracted,
                // and it is not the archive's fault.
                failure = TFailure::Of(FailureKind::Error, {}, QString::fromUtf8(e.what()));
            }
            std::error_code ignored;
            // A folder that was there before is kept whatever the outcome. Cancelling counts as a
            // failure here too, so a folder made for a cancelled extraction goes as well.
            if (failure.Failed() && madeFolder)
                std::filesystem::remove(folder, ignored); // only an empty folder
            return failure;
        },
        [this](const TFailure& failure) {
            progressTimer_->stop();
            Finish(failure);
        });
}

TFailure ExtractionFailure(int unlhaResult)
{
    switch (unlhaResult) {
    // A default TFailure stands for success, as it does for a saved archive.
    case UnlhaOk: return {};
    case UnlhaBadCommand: return TFailure::Of(FailureKind::BadCommand);
    case UnlhaNoDestination: return TFailure::Of(FailureKind::NoFolder);
    case UnlhaCannotOpen: return TFailure::Of(FailureKind::NotAnArchive);
    case UnlhaDamaged: return TFailure::Of(FailureKind::ArchiveDamaged);
    case UnlhaEntryFailed: return TFailure::Of(FailureKind::MemberDamaged);
    case UnlhaWriteFailed: return TFailure::Of(FailureKind::MemberNotWritten);
    case UnlhaTooLarge: return TFailure::Of(FailureKind::MemberTooLarge);
    case UnlhaCancelled: return TFailure::Of(FailureKind::Cancelled);
    case UnlhaNothingWritten: return TFailure::Of(FailureKind::NothingWritten);
    // An unknown code becomes a general error that quotes the number, so it cannot pass for
    // success.
    default:
        return TFailure::Of(FailureKind::Error, {},
                            TExtractJob::tr("the extraction returned %1, which has no meaning").arg(unlhaResult));
    }
}

} // namespace orvel

#include "app/flows/extract_flow.h"

#include "app/catalogue_state.h"
#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/status_texts.h"
#include "base/job.h"
#include "base/utf8_text.h"

namespace orvel {

TExtractFlow::TExtractFlow(TFlowWindow& window, TCatalogueState& state, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), state_(state), jobs_(jobs)
{
}

TExtractFlow::~TExtractFlow() = default;

void TExtractFlow::Start(const std::string& file)
{
    if (file.empty() || !state_.HasArchive(file))
        return;
    Begin();
    file_ = file;
    folder_ = state_.MusicFolderFor(file);
    // A name that would lead out of mus/ gets no folder.
    if (folder_ == QStringLiteral(".")) {
        Extracted(TFailure::Of(FailureKind::NoFolder));
        return;
    }
    job_ = jobs_.Extract(state_.ArchivePath(file), folder_);
    window_.ShowBackgroundJob(*job_, QStringLiteral("Extracting %1").arg(FromUtf8(file)));
    connect(job_.get(), &TJob::finished, this, &TExtractFlow::Extracted);
}

void TExtractFlow::Cancel()
{
    if (job_)
        job_->Cancel();
}

void TExtractFlow::Extracted(const TFailure& result)
{
    if (job_)
        job_.release()->deleteLater();
    if (result.Failed()) {
        window_.ShowStatus(ExtractFailedText(file_), Reason(result));
    }
    // The piece's folder is shown with its row selected, also when the user
    // moved to another row meanwhile: this is the piece the user asked for.
    window_.ShowPiece(file_, folder_);
    End();
}

} // namespace orvel

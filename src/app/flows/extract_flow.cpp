/*
 * Extracts one piece's archive through a single job: Start launches it, and Extracted shows the
 * outcome and ends the flow.
 */
#include "app/flows/extract_flow.h"

#include "app/flows/flow_window.h"
#include "app/flows/job_factory.h"
#include "app/status_texts.h"
#include "base/job.h"
#include "base/utf8_text.h"

namespace orvel {

TExtractFlow::TExtractFlow(TFlowWindow& window, TJobFactory& jobs, QObject* parent)
    : TFlow(parent), window_(window), jobs_(jobs)
{
}

TExtractFlow::~TExtractFlow() = default;

void TExtractFlow::Start(const TPiece& piece)
{
    if (!piece.ArchiveOnDisk())
        return;
    Begin();
    // Kept as a member because Extracted needs the piece after Start has returned.
    piece_ = piece;
    job_ = jobs_.Extract(piece_.archive, piece_.folder).release();
    // Connected before Launch, which starts a status bar job at once.
    connect(job_, &TJob::finished, this, &TExtractFlow::Extracted);
    Launch(window_, *job_, TJobView::StatusBar, tr("Extracting %1").arg(FromUtf8(piece_.file)));
}

void TExtractFlow::Cancel()
{
    if (job_)
        job_->Cancel();
}

void TExtractFlow::Extracted(const TFailure& result)
{
    ShowExtraction(window_, piece_, result);
    End();
}

} // namespace orvel

// The window's inside as the tests and the benchmarks reach it.

#include "app/forms/player_seam.h"

#include "app/flows/flow.h"
#include "app/forms/catalogue_view.h"
#include "app/forms/piece_pane.h"
#include "app/forms/status_line.h"

namespace orvel {

// This and the other accessors defined below follow the form's pointers at each call and store
// nothing, so the form must outlive the seam.
TOrvelListBox* TPlayerFormSeam::List() const
{
    return form_.catalogueView_->OrvelListBox;
}

TFileListBox* TPlayerFormSeam::Files() const
{
    return form_.piecePane_->FileListBox;
}

QPlainTextEdit* TPlayerFormSeam::Memo() const
{
    return form_.piecePane_->TextMemo;
}

QLineEdit* TPlayerFormSeam::Filter() const
{
    return form_.catalogueView_->FilterEdit;
}

TCatalogueListModel* TPlayerFormSeam::ListModel() const
{
    return form_.catalogueView_->ListModel;
}

QTimer* TPlayerFormSeam::ClearStatusTimer() const
{
    return form_.statusLine_->ClearStatusTimer;
}

TJobStatus* TPlayerFormSeam::JobStatus() const
{
    return form_.statusLine_->JobStatus;
}

bool TPlayerFormSeam::Busy() const
{
    // Both are asked because work in the background does not count as a busy runner here; waiting
    // on IsBusy() alone could end too early.
    return form_.runner_->IsBusy() || form_.runner_->Background();
}

void TPlayerFormSeam::LoadDatabase() const
{
    form_.LoadDatabase();
}

void TPlayerFormSeam::SetPaneText(std::function<std::string(const std::string& path)> reader) const
{
    // The reader is moved on to the pane, so the seam keeps no copy of it.
    form_.piecePane_->SetPaneText(std::move(reader));
}

} // namespace orvel

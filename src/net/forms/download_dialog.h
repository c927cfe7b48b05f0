#pragma once

#include "base/job.h"

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace orvel {

// A dialog that shows one download job. It opens window-modal over its
// parent and closes itself when the job has ended, with Ok, Cancel or
// Abort; whoever owns the job starts it. Cancel is both the default and the
// cancel button, so Enter and Esc press it; it cancels the job, at any
// moment (a press before the job starts means it never starts). The close
// box never interrupts a job. The dialog keeps its screen position in its
// own section of the settings file.
class TDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // The outcomes of a run.
    enum ModalResult { Cancel = QDialog::Rejected, Ok = QDialog::Accepted, Abort = 3 };

    // Writes the dialog's position; called once at program end.
    void FormDestroy();

    // The job shown has begun its work (its owner starts it once the
    // dialog is on screen).
    bool JobStarted() const { return job_ && job_->IsStarted(); }

    QPushButton* CancelButton = nullptr;

protected:
    // section: the settings section of the position; cancelLeft, cancelTop:
    // where the Cancel button sits.
    TDownloadDialog(QWidget* parent, const char* section, const QString& caption, QSize size, int cancelLeft,
                    int cancelTop);

    // Opens the dialog over job until it has ended.
    void ShowJob(TJob& job);

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CancelButtonClick();
    void JobFinished();

    const char* section_;
    QPointer<TJob> job_;
};

} // namespace orvel

#pragma once

#include "base/job.h"

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTimer;

namespace orvel {

// A dialog that shows one download job. It opens window-modal over its
// parent and starts the job on its start timer's single tick, 100 ms later,
// once it is on screen; it closes itself when the job has finished, with Ok,
// Cancel or Abort. Cancel is both the default and the cancel button, so
// Enter and Esc press it; it cancels the job, at any moment (a press before
// the job starts means it never starts). The close box never interrupts a
// job. The dialog keeps its screen position in its own section of the
// settings file.
class TDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // The outcomes of a run.
    enum ModalResult { Cancel = QDialog::Rejected, Ok = QDialog::Accepted, Abort = 3 };

    // Writes the dialog's position; called once at program end.
    void FormDestroy();

    QPushButton* CancelButton = nullptr;
    QTimer* StartTimer = nullptr;

protected:
    // section: the settings section of the position; cancelLeft, cancelTop:
    // where the Cancel button sits.
    TDownloadDialog(QWidget* parent, const char* section, const QString& caption, QSize size, int cancelLeft,
                    int cancelTop);

    // Opens the dialog over job, which it starts on the start timer's tick.
    void ShowJob(TJob& job);

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartTimerTimer();
    void CancelButtonClick();
    void JobFinished();

    const char* section_;
    QPointer<TJob> job_;
};

} // namespace orvel

#pragma once

#include "net/transfer.h"

#include <QDialog>

class QPushButton;
class QTimer;

namespace orvel {

// A modal dialog that runs one download task once it is on screen: the task
// starts on the start timer's single tick, 100 ms after the dialog opens,
// and ends the dialog itself. Cancel is both the default and the cancel
// button, so Enter and Esc press it; it only sets a flag that the task
// polls. The close box never interrupts a run. The dialog keeps its screen
// position in its own section of the settings file.
class TDownloadDialog : public QDialog {
    Q_OBJECT
public:
    // The outcomes of a run.
    enum ModalResult { Cancel = QDialog::Rejected, Ok = QDialog::Accepted, Abort = 3 };

    // Writes the dialog's position; called once at program end.
    void FormDestroy();
    // Why the last run ended with Abort, in plain words; empty otherwise.
    const QString& FailureReason() const { return failureReason_; }
    // The last run ended with Abort because the site gave no answer at all.
    bool SiteUnreachable() const { return siteUnreachable_; }

    QPushButton* CancelButton = nullptr;
    QTimer* StartTimer = nullptr;

protected:
    // section: the settings section of the position; cancelLeft, cancelTop:
    // where the Cancel button sits.
    TDownloadDialog(QWidget* parent, const char* section, const QString& caption, QSize size, int cancelLeft,
                    int cancelTop);

    // Shows the dialog modally until the task ends it; true for Ok.
    bool RunModal();
    // The task. It ends with done(); an error it raises is shown by the error
    // report and ends the dialog with Abort.
    virtual void Run() = 0;

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

    // Ends the run with Abort, saying why.
    void Fail(const QString& reason, bool siteUnreachable = false);
    // Ends the run after a transfer that did not complete: Cancel when the
    // user cancelled, else Abort with the transfer's reason.
    void EndUncompleted();

    TTransferFlags flags_;

private:
    void StartTimerTimer();
    void CancelButtonClick();

    const char* section_;
    bool running_ = false;
    QString failureReason_;
    bool siteUnreachable_ = false;
};

} // namespace orvel

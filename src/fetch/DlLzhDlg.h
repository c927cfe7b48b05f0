#pragma once

#include <QDialog>

namespace orvel {

// The archive download dialog: fetches one piece's archive from the site.
class TDownloadLzhDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDownloadLzhDialog(QWidget* parent = nullptr);
    // Writes the dialog's position; called once at program end.
    void FormDestroy();
};

} // namespace orvel

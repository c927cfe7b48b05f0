/*
 * Restores the dialog's stored position on construction and writes it back in FormDestroy, both
 * under the same section name.
 */
#include "fetch/DlLzhDlg.h"

#include "app/stored_position.h"

namespace orvel {

namespace {
constexpr char Section[] = "DownloadLzhDialog";
}

TDownloadLzhDialog::TDownloadLzhDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DownloadLzhDialog"));
    LoadStoredPosition(*this, Section);
}

void TDownloadLzhDialog::FormDestroy()
{
    SaveStoredPosition(*this, Section);
}

} // namespace orvel

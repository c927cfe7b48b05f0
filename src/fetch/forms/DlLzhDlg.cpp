#include "fetch/forms/DlLzhDlg.h"

#include "base/ascii.h"
#include "base/utf8_text.h"
#include "ui/widgets.h"
#include "net/html_text.h"
#include "catalogue/site_urls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

constexpr char Section[] = "DownloadLzhDialog";

QString Bytes(qint64 n)
{
    return FromUtf8(GroupThousands(std::to_string(n)));
}

} // namespace

const char* TDownloadLzhDialog::MismatchMessage()
{
    return "Database mismatch occurred.\r\nUpdate database, please!";
}

TDownloadLzhDialog::TDownloadLzhDialog(QWidget* parent)
    : TDownloadDialog(parent, Section, QStringLiteral("Download - OrvelPlayer"), QSize(312, 112), 112, 72)
{
    MessageLabel = MakeLabel(this, "MessageLabel", QString(), 24, 24, 264);

    // Beyond the message: how much of the archive has arrived.
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(24, 44, 264, 18);
    ProgressBar->setTextVisible(true);
    ProgressBar->hide();
}

TDownloadLzhDialog::~TDownloadLzhDialog() = default;

bool TDownloadLzhDialog::Execute(const std::string& key, const std::string& fileName)
{
    ArchiveFileName = fileName;
    const auto first = std::find_if(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) > 32; });
    PieceKey.assign(first, key.end());
    MessageLabel->clear();
    ProgressBar->hide();
    return RunModal();
}

void TDownloadLzhDialog::Run()
{
    DownloadArchive();
    // A Cancel wins over a transfer that completed in the same moment.
    if (!flags_.Cancelled && flags_.Succeeded)
        done(Ok);
    else
        EndUncompleted();
}

TransferResult TDownloadLzhDialog::RunStage(const std::string& url, int expectedStatus, bool showProgress)
{
    TTransferHooks hooks;
    if (showProgress) {
        hooks.headersAccepted = [this](qint64 total) {
            const bool known = total > 0 && total <= std::numeric_limits<int>::max();
            ProgressBar->setRange(0, known ? static_cast<int>(total) : 0);
            ProgressBar->setValue(0);
            ProgressBar->setFormat(known ? QStringLiteral("0 of %1 bytes").arg(Bytes(total))
                                         : QStringLiteral("0 bytes"));
            ProgressBar->show();
        };
        hooks.bodyBlock = [this](int) {
            const qint64 received = Stream.GetSize();
            if (ProgressBar->maximum() > 0) {
                ProgressBar->setValue(static_cast<int>(std::min<qint64>(received, ProgressBar->maximum())));
                ProgressBar->setFormat(
                    QStringLiteral("%1 of %2 bytes").arg(Bytes(received), Bytes(ProgressBar->maximum())));
            } else {
                ProgressBar->setFormat(QStringLiteral("%1 bytes").arg(Bytes(received)));
            }
        };
    }
    return RunTransfer(url, expectedStatus, Stream, flags_, hooks);
}

void TDownloadLzhDialog::DownloadArchive()
{
    flags_.Succeeded = false;

    MessageLabel->setText(QStringLiteral("Downloading HTML data ..."));
    QCoreApplication::processEvents();
    if (RunStage(RankingUrl(RankingBaseUrl, PieceKey), 302, false) != TransferResult::Complete)
        return;

    // The ranking answer's first link names the archive; the catalogue must
    // expect that very file.
    const std::string link = TextBetween(StreamToText(Stream), "<a href=\"", "\"");
    if (!EqualsNoCase(LastPathSegment(link), ArchiveFileName)) {
        QMessageBox::warning(this, QStringLiteral("OrvelPlayer"), QString::fromLatin1(MismatchMessage()));
        // The box is the same; the reason tells the site's fault from the
        // catalogue's.
        flags_.FailureReason = link.empty() ? QStringLiteral("the site's answer holds no archive link")
                                            : QStringLiteral("the archive's link does not match the piece");
        flags_.Succeeded = false;
        return;
    }

    MessageLabel->setText(FromUtf8("Downloading " + ArchiveFileName + "..."));
    QCoreApplication::processEvents();
    RunStage(link, 200, true);
}

} // namespace orvel

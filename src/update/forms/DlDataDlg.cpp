#include "update/forms/DlDataDlg.h"

#include "base/utf8_text.h"
#include "ui/widgets.h"
#include "net/html_text.h"
#include "update/listing_parser.h"
#include "catalogue/site_urls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <memory>

namespace orvel {

namespace {
constexpr char Section[] = "DownloadDatabaseDialog";
} // namespace

TDownloadDatabaseDialog::TDownloadDatabaseDialog(QWidget* parent)
    : TDownloadDialog(parent, Section, QStringLiteral("Update database - OrvelPlayer"), QSize(392, 400), 152, 352)
{
    MakeLabel(this, "MessageLabel", QStringLiteral("Download Orvel database"), 24, 24, 171);

    DisplayTimer = MakeTimer(this, "DisplayTimer", 500, false);
    connect(DisplayTimer, &QTimer::timeout, this, &TDownloadDatabaseDialog::DisplayTimerTimer);

    for (std::size_t k = 0; k < GenreLabels.size(); ++k) {
        const int top = 56 + 24 * static_cast<int>(k);
        MarkLabels[k] = MakeLabel(this, QStringLiteral("MarkLabel%1").arg(k), QString(), 40, top, 20);
        GenreLabels[k] = MakeLabel(this, QStringLiteral("GenreLabel%1").arg(k), FromUtf8(GenreNames[k]), 64, top, 300);
    }
}

TDownloadDatabaseDialog::~TDownloadDatabaseDialog() = default;

bool TDownloadDatabaseDialog::Execute()
{
    for (std::size_t k = 0; k < GenreLabels.size(); ++k) {
        MarkLabels[k]->clear();
        GenreLabels[k]->setText(FromUtf8(GenreNames[k]));
    }
    return RunModal();
}

void TDownloadDatabaseDialog::ShowProgress(const std::string& suffix)
{
    const std::size_t k = static_cast<std::size_t>(GenreIndex);
    GenreLabels[k]->setText(FromUtf8(GenreNames[k]) + FromUtf8(suffix));
}

void TDownloadDatabaseDialog::DisplayTimerTimer()
{
    ShowProgress(" (" + GroupThousands(std::to_string(ReceivedBytes)) + " bytes)");
}

void TDownloadDatabaseDialog::Run()
{
    // A page that cannot be read ends the run like a failed one; the page's
    // bytes and the progress timer go with it.
    struct CleanUp {
        TDownloadDatabaseDialog& d;
        ~CleanUp()
        {
            d.Stream.Clear();
            d.DisplayTimer->stop();
        }
    } cleanUp{*this};
    DownloadDatabase();
}

void TDownloadDatabaseDialog::DownloadDatabase()
{
    DownloadedDatabase.Clear();
    // A site that answers with pages of its own (a mistyped address, a
    // portal, maintenance) must not replace the catalogue with nothing.
    bool listingSeen = false;
    const TTransferHooks hooks{
        [this](qint64) { DisplayTimer->start(); },
        [this](int size) { ReceivedBytes += size; },
        [this] { DisplayTimer->stop(); },
        [this] { DisplayTimer->stop(); },
    };
    for (GenreIndex = 0; GenreIndex < static_cast<int>(GenreNames.size()); ++GenreIndex) {
        const std::size_t k = static_cast<std::size_t>(GenreIndex);
        ReceivedBytes = 0;
        MarkLabels[k]->setText(QStringLiteral(">"));
        ShowProgress(" (0 bytes)");
        QCoreApplication::processEvents();

        auto transfer = std::make_unique<TTransfer>(Stream, flags_, hooks);
        transfer->Start(ListingUrl(CatalogueBaseUrl, GenreIndex, 0), 200);
        for (int page = 0;; ++page) {
            if (transfer->Wait() != TransferResult::Complete) {
                Stream.Clear();
                EndUncompleted();
                return;
            }
            const std::string text = StreamToText(Stream);
            Stream.Empty(); // the next page's transfer reuses the block
            // The next page is asked for at once and arrives while this one
            // is parsed: the same requests in the same order, less waiting.
            const TListingShape shape = ListingShape(text);
            listingSeen = listingSeen || shape.hasTable;
            const bool nextPage = shape.hasNextPage;
            std::unique_ptr<TTransfer> next;
            if (nextPage) {
                next = std::make_unique<TTransfer>(Stream, flags_, hooks);
                next->Start(ListingUrl(CatalogueBaseUrl, GenreIndex, page + 1), 200);
            }
            ShowProgress(" (" + GroupThousands(std::to_string(ReceivedBytes)) + " bytes) (Parsing ...)");
            QCoreApplication::processEvents();
            ParseListingPage(text, GenreIndex, DownloadedDatabase);
            QCoreApplication::processEvents();
            if (flags_.Cancelled) {
                done(Cancel);
                return;
            }
            if (!nextPage)
                break;
            transfer = std::move(next);
        }
        MarkLabels[k]->setText(QStringLiteral("v"));
        ShowProgress("");
    }
    if (flags_.Cancelled) {
        done(Cancel);
        return;
    }
    if (!listingSeen) {
        Fail(QStringLiteral("the site's pages hold no catalogue listing"));
        return;
    }
    DownloadedDatabase.Sort(Number, false);
    done(Ok);
}

} // namespace orvel

/*
 * Opens the main window's message boxes with open(), so a function here returns while its box is
 * still on screen and no nested event loop runs. What the user does arrives later through the
 * box's finished signal, connected single-shot and with parent as context, so no callback runs
 * once parent is gone. The boxes delete themselves on closing, so a pointer to one must not be
 * kept unguarded.
 */
#include "app/forms/player_boxes.h"

#include "base/utf8_text.h"
#include "fetch/batch_fetch_job.h"
#include "ui/error_report.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace orvel {

std::function<void()> TPlayerBoxes::Ask(QWidget& parent, const QString& name, const QString& question,
                                        std::function<void(bool yes)> answer, bool yesByDefault)
{
    // Yes and No are the only buttons, so Esc counts as No.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("OrvelPlayer"), question,
                                QMessageBox::Yes | QMessageBox::No, &parent);
    box->setObjectName(name);
    box->setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A box can finish twice before it is gone (Y starts a delayed click,
    // Esc closes it meanwhile): the first answer is the user's.
    QObject::connect(box, &QMessageBox::finished, &parent,
                     Reported([answer = std::move(answer)](int result) { answer(result == QMessageBox::Yes); }),
                     Qt::SingleShotConnection);
    box->open();
    // The guarded pointer turns null when the box deletes itself, so the caller may keep this
    // function and call it at any time, also after an answer. Rejecting emits finished with a
    // result other than Yes, so answer gets false.
    return [open = QPointer<QMessageBox>(box)] {
        // A closed box can exist a little longer until its deferred deletion; the visibility test
        // leaves it alone.
        if (open && open->isVisible())
            open->reject();
    };
}

// closed is called without a check, so it must hold a function. It runs whether the box is closed
// by OK or by Esc.
void TPlayerBoxes::Tell(QWidget& parent, const QString& message, std::function<void()> closed)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("OrvelPlayer"), message, QMessageBox::Ok, &parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, &parent, Reported([closed = std::move(closed)] { closed(); }),
                     Qt::SingleShotConnection);
    box->open();
}

void TPlayerBoxes::BatchFailures(QWidget& parent, const std::vector<TBatchFailure>& failures)
{
    QStringList lines;
    for (const TBatchFailure& f : failures) {
        const QString file = FromUtf8(f.piece.file);
        // A title "Etude" with file "a.lzh" gives "Etude (a.lzh): " and the reason; without a
        // title the line starts with the file. Both arguments go into one arg call, so a "%2"
        // inside a title is not replaced.
        lines << (f.piece.title.isEmpty() ? file : tr("%1 (%2)").arg(f.piece.title, file)) + QStringLiteral(": ") +
                     Reason(f.failure);
    }
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("OrvelPlayer"),
                                tr("These pieces were not fetched:"), QMessageBox::Close, &parent);
    box->setObjectName(QStringLiteral("BatchFailures"));
    // Keeps the box to a readable height: 23 failures show 20 lines and "... and 3 more", while
    // exactly 20 show no such tail.
    box->setInformativeText(lines.mid(0, 20).join(QLatin1Char('\n')) +
                            (lines.size() > 20 ? tr("\n... and %L1 more").arg(lines.size() - 20) : QString()));
    // The whole list, including the first 20 lines, stays reachable behind the box's details
    // button.
    box->setDetailedText(lines.join(QLatin1Char('\n')));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TPlayerBoxes::OfferSiteSettings(QWidget& parent, const QString& demoSite, std::function<void()> site)
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("OrvelPlayer"),
                                tr("OrvelPlayer is still set to its demo site, %1, and nothing answers there.\n\n"
                                   "Set the address of the catalogue's site in Option > Site ...")
                                    .arg(demoSite),
                                QMessageBox::Close, &parent);
    box->setObjectName(QStringLiteral("SiteOffer"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* button = box->addButton(tr("Site ..."), QMessageBox::AcceptRole);
    box->setDefaultButton(button);
    // For an added button the result passed to finished is no standard button value, so the
    // clicked button itself is compared. Close and Esc therefore end the box without calling site.
    // The plain box pointer is valid here because the box is the one emitting the signal.
    QObject::connect(box, &QMessageBox::finished, &parent, Reported([box, button, site = std::move(site)] {
                         if (box->clickedButton() == button)
                             site();
                     }),
                     Qt::SingleShotConnection);
    box->open();
}

} // namespace orvel

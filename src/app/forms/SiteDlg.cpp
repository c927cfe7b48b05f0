/*
 * Edits two base addresses in a fixed-size modal dialog. Execute puts the current values into the
 * fields and runs the dialog. OK leads to accept, which checks both fields and either leaves the
 * dialog open with the reasons shown or copies the trimmed texts to the public strings and closes.
 * The screen position is read at construction and written by FormDestroy under the same section
 * name.
 */
#include "app/forms/SiteDlg.h"

#include "base/utf8_text.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"
#include "catalogue/site_urls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace orvel {

namespace {

constexpr char Section[] = "SiteDialog";

// A field's problem, shown under it in the palette's warning colour.
QLabel* MakeProblemLabel(QWidget* parent, QAnyStringView name, int top)
{
    QLabel* label = MakeLabel(parent, name, QString(), 24, top, 392);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
    label->setPalette(palette);
    return label;
}

// Shows what is wrong with url under its field; true when nothing is.
bool Check(const QString& url, QLabel* problem)
{
    // An empty answer means a good address, so setting it also wipes the problem shown by an
    // earlier attempt.
    problem->setText(FromUtf8(SiteBaseUrlProblem(url.toStdString())));
    return problem->text().isEmpty();
}

} // namespace

TSiteDialog::TSiteDialog(QWidget* parent) : QDialog(parent)
{
    MakeFixedDialog(*this, Section, tr("Site - OrvelPlayer"), QSize(440, 216));
    MakeLabel(this, "CatalogueUrlLabel", tr("Catalogue listing (the address in front of db/):"), 24, 16, 392);
    CatalogueUrlEdit = MakeEdit(this, "CatalogueUrlEdit", 24, 36, 392, 24);
    CatalogueUrlProblem = MakeProblemLabel(this, "CatalogueUrlProblem", 62);
    MakeLabel(this, "RankingUrlLabel", tr("Download ranking (the address in front of dlrank/):"), 24, 90, 392);
    RankingUrlEdit = MakeEdit(this, "RankingUrlEdit", 24, 110, 392, 24);
    RankingUrlProblem = MakeProblemLabel(this, "RankingUrlProblem", 136);

    OkButton = MakeButton(this, "OkButton", tr("OK"), 232, 172);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &TSiteDialog::accept);
    CancelButton = MakeButton(this, "CancelButton", tr("Cancel"), 328, 172);
    connect(CancelButton, &QPushButton::clicked, this, &TSiteDialog::reject);

    LoadStoredPosition(*this, Section);
}

// After Cancel the two public strings still hold what they held before, so read them only when
// this returns true.
bool TSiteDialog::Execute(const std::string& catalogueBaseUrl, const std::string& rankingBaseUrl)
{
    CatalogueUrlEdit->setText(FromUtf8(catalogueBaseUrl));
    RankingUrlEdit->setText(FromUtf8(rankingBaseUrl));
    // The same dialog can be shown again, and a problem left from a cancelled attempt would
    // otherwise stand beside the fresh text.
    CatalogueUrlProblem->clear();
    RankingUrlProblem->clear();
    CatalogueUrlEdit->setFocus();
    CatalogueUrlEdit->selectAll();
    return exec() == Accepted;
}

void TSiteDialog::accept()
{
    // Both fields are checked, so that both problems show at once.
    const bool catalogueGood = Check(CatalogueUrlEdit->text().trimmed(), CatalogueUrlProblem);
    const bool rankingGood = Check(RankingUrlEdit->text().trimmed(), RankingUrlProblem);
    // Returning without the base class's accept keeps the dialog open and both public strings
    // unchanged.
    if (!catalogueGood || !rankingGood)
        return;
    // Trimmed as in the check, so the text kept is the text that was checked; the field itself
    // keeps its spaces.
    CatalogueBaseUrl = CatalogueUrlEdit->text().trimmed().toStdString();
    RankingBaseUrl = RankingUrlEdit->text().trimmed().toStdString();
    // This ends exec() with Accepted, so it comes after both strings are set.
    QDialog::accept();
}

void TSiteDialog::FormDestroy()
{
    SaveStoredPosition(*this, Section);
}

} // namespace orvel

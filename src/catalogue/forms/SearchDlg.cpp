/*
 * Lets the user pick conditions in a modal dialog and copies the records that meet them from one
 * catalogue into another. Execute lends both catalogues while the dialog is open; Ok runs
 * ApplyFilter and closes, while Cancel closes and leaves the target alone. The constructor makes
 * the widgets and ends with FormCreate, which loads the position that FormDestroy saves. Row 0 of
 * each combo box stands for "no condition", a rule shared by the code that fills, reads and resets
 * them.
 */
#include "catalogue/forms/SearchDlg.h"

#include "base/utf8_text.h"
#include "ui/stored_position.h"
#include "ui/widgets.h"
#include "catalogue/catalogue_db.h"
#include "catalogue/sjis_to_utf8.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace orvel {

namespace {

constexpr const char* PositionSection = "SearchDialog";

QComboBox* MakeComboBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Not editable, so the current text is one of the rows, which ApplyFilter compares with the
    // record's field.
    combo->setEditable(false);
    combo->setGeometry(left, top, width, combo->sizeHint().height());
    return combo;
}

} // namespace

TSearchDialog::TSearchDialog(QWidget* parent) : QDialog(parent)
{
    MakeFixedDialog(*this, "SearchDialog", tr("Search music - OrvelPlayer"), QSize(376, 264));

    // Created in tab order, so the focus chain follows it too.
    MakeLabel(this, "StateLabel", tr("State"), 24, 24);
    stateComboBox_ = MakeComboBox(this, "StateComboBox", 24, 48, 80);
    MakeLabel(this, "StarLabel", tr("Star"), 128, 24);
    starComboBox_ = MakeComboBox(this, "StarComboBox", 128, 48, 80);
    MakeLabel(this, "GenreLabel", tr("Genre"), 232, 24);
    genreComboBox_ = MakeComboBox(this, "GenreComboBox", 232, 48, 120);
    MakeLabel(this, "TitleLabel", tr("Title"), 24, 88);
    titleEdit_ = MakeEdit(this, "TitleEdit", 24, 112, 328);
    MakeLabel(this, "AuthorLabel", tr("Author"), 24, 144);
    authorEdit_ = MakeEdit(this, "AuthorEdit", 24, 168, 328);
    resetButton_ = MakeButton(this, "ResetButton", tr("Reset"), 72, 216);
    okButton_ = MakeButton(this, "OkButton", tr("Ok"), 168, 216);
    cancelButton_ = MakeButton(this, "CancelButton", tr("Cancel"), 264, 216);

    // The second row is a choice too: its index is 1, so ApplyFilter compares State with its text
    // instead of skipping the condition.
    stateComboBox_->addItems({tr("(None)"), QString(), QStringLiteral("+")});

    // Thirteen rows are "(None)" and the twelve genres, so the list can open without scrolling.
    genreComboBox_->setMaxVisibleItems(13);
    genreComboBox_->addItem(tr("(None)"));
    for (std::string_view genre : GenreNames)
        genreComboBox_->addItem(FromUtf8(genre));

    okButton_->setDefault(true);

    // Each call puts its second widget after its first, building the chain from front to back; a
    // new field needs its place here too.
    QWidget::setTabOrder(stateComboBox_, starComboBox_);
    QWidget::setTabOrder(starComboBox_, genreComboBox_);
    QWidget::setTabOrder(genreComboBox_, titleEdit_);
    QWidget::setTabOrder(titleEdit_, authorEdit_);
    QWidget::setTabOrder(authorEdit_, resetButton_);
    QWidget::setTabOrder(resetButton_, okButton_);
    QWidget::setTabOrder(okButton_, cancelButton_);

    connect(resetButton_, &QPushButton::clicked, this, &TSearchDialog::ResetButtonClick);
    connect(okButton_, &QPushButton::clicked, this, &TSearchDialog::OkButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last because it fills starComboBox_, which must exist by then.
    FormCreate();
}

void TSearchDialog::FormCreate()
{
    LoadStoredPosition(*this, PositionSection);

    // The star marks are the catalogue's own Shift_JIS characters, so they
    // compare equal to the converted Star field byte for byte.
    starComboBox_->addItem(tr("(None)"));
    starComboBox_->addItem(FromUtf8(SjisToUtf8("\x81\x9A")));
    starComboBox_->addItem(FromUtf8(SjisToUtf8("\x81\x99")));
    // Two spaces are a value like the marks: this row finds records whose Star field is exactly
    // that.
    starComboBox_->addItem(QStringLiteral("  "));
    starComboBox_->setCurrentIndex(0);
}

void TSearchDialog::FormDestroy()
{
    SaveStoredPosition(*this, PositionSection);
}

bool TSearchDialog::Execute(TOrvelDatabase& target, const TOrvelDatabase& source)
{
    // Must come before exec(): Ok is handled inside it, and ApplyFilter does nothing while either
    // pointer is null.
    SetCatalogues(&target, &source);
    stateComboBox_->setFocus();
    const int result = exec();
    // Both belong to the caller and may be gone before the next use.
    SetCatalogues(nullptr, nullptr);
    return result == QDialog::Accepted;
}

void TSearchDialog::SetCatalogues(TOrvelDatabase* target, const TOrvelDatabase* source)
{
    target_ = target;
    source_ = source;
}

void TSearchDialog::ApplyFilter()
{
    if (target_ == nullptr || source_ == nullptr)
        return;

    // One test on a record. Texts are compared as UTF-8 bytes, so case counts: "Rain" does not
    // find "rain".
    struct Condition {
        int field;
        std::string text;
        bool whole; // the field must equal text, else contain it
    };
    std::vector<Condition> conditions;
    // Row 0 is skipped by index, so its translated text is never compared. The other rows' texts
    // must equal what the catalogue stores.
    const auto addChoice = [&conditions](const QComboBox* combo, int field) {
        if (combo->currentIndex() != 0)
            conditions.push_back({field, combo->currentText().toStdString(), true});
    };
    addChoice(stateComboBox_, State);
    addChoice(starComboBox_, Star);
    addChoice(genreComboBox_, Genre);
    // Typed text is matched as it stands: a leading space is part of it.
    if (!titleEdit_->text().isEmpty())
        conditions.push_back({Title, titleEdit_->text().toStdString(), false});
    if (!authorEdit_->text().isEmpty())
        conditions.push_back({Author, authorEdit_->text().toStdString(), false});

    // Built apart and moved in, so that target may even be source.
    TOrvelDatabase result;
    // A record must meet all conditions; with none chosen, the whole source is cloned.
    for (int i = 0; i < source_->Count(); ++i) {
        const TOrvelDBRecord& record = source_->GetRecord(i);
        bool passes = true;
        for (const Condition& condition : conditions) {
            const std::string_view field = record.GetField(condition.field);
            // A typed "night" passes the title "Goodnight", found at position 4, but a combo box
            // text must equal the whole field.
            if (condition.whole ? field != condition.text : field.find(condition.text) == std::string_view::npos) {
                passes = false;
                break;
            }
        }
        if (passes)
            result.Add(TOrvelDBRecord::CloneRecord(record));
    }
    *target_ = std::move(result);
}

void TSearchDialog::OkButtonClick()
{
    ApplyFilter();
    accept();
}

void TSearchDialog::ResetButtonClick()
{
    // Returns to the state in which ApplyFilter collects no condition; the target stays as it is
    // until Ok.
    stateComboBox_->setCurrentIndex(0);
    starComboBox_->setCurrentIndex(0);
    genreComboBox_->setCurrentIndex(0);
    titleEdit_->clear();
    authorEdit_->clear();
}

} // namespace orvel

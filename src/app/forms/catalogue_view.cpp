/*
 * Builds the find field and the list, and keeps the selected row in step with the catalogue state.
 * A find, sort or restore changes the state, whose rowsReset signal reloads the model and so drops
 * the selection. Each such method therefore notes a file name first and hands it to
 * SelectByFileName afterwards. That method selects silently and then emits rowClicked once. The
 * user's choice lives in the state, apart from the selected row, so that it outlasts finds that
 * hide it.
 */
#include "app/forms/catalogue_view.h"

#include "app/catalogue_state.h"
#include "app/forms/catalogue_list.h"
#include "app/list_columns.h"
#include "ui/error_report.h"
#include "ui/list_popup.h"
#include "ui/widgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

TCatalogueView::TCatalogueView(TCatalogueState& state, QWidget& side, QWidget& window) : QObject(&side), state_(state)
{
    auto* layout = new QVBoxLayout(&side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FilterEdit = new QLineEdit(&side);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setPlaceholderText(tr("Find a title, author, genre or file (Ctrl+F)"));
    FilterEdit->setClearButtonEnabled(true);
    layout->addWidget(FilterEdit);
    OrvelListBox = new TOrvelListBox(&side);
    OrvelListBox->setObjectName(QStringLiteral("OrvelListBox"));
    // The model keeps a reference to this database and is never given another, so the object must
    // outlive the model.
    ListModel = new TCatalogueListModel(state_.DisplayDatabase(), this);
    OrvelListBox->setModel(ListModel);
    layout->addWidget(OrvelListBox);
    // The header is 24 high; its captions and alignments come from the
    // model, its widths from the settings.
    OrvelListBox->header()->setFixedHeight(24);
    for (int c = 0; c < ColumnCount; ++c)
        SetHeaderWidth(c, DefaultHeaderWidths[static_cast<std::size_t>(c)]);

    connect(OrvelListBox->header(), &QHeaderView::sectionClicked, this, &TCatalogueView::sectionClicked);
    connect(OrvelListBox, &TOrvelListBox::rowClicked, this, &TCatalogueView::rowClicked);
    connect(OrvelListBox, &QAbstractItemView::doubleClicked, this, &TCatalogueView::fetchRequested);
    connect(OrvelListBox, &TOrvelListBox::enterPressed, this, &TCatalogueView::fetchRequested);
    connect(FilterEdit, &QLineEdit::textChanged, this, Reported([this] { FilterEditChange(); }));
    // The list follows the catalogue: rows replaced, or one row's mark.
    connect(&state_, &TCatalogueState::rowsReset, this, &TCatalogueView::ReloadListRows);
    connect(&state_, &TCatalogueState::rowChanged, ListModel, &TCatalogueListModel::RowChanged);

    LetWindowShortcutsWin(FilterEdit, &window);
    auto* find = new QShortcut(QKeySequence::Find, &window);
    connect(find, &QShortcut::activated, this, [this] {
        if (FilterEdit->isEnabled()) {
            FilterEdit->setFocus();
            FilterEdit->selectAll();
        }
    });
    // The widget context limits Esc to the moments when the find field has the focus; Down below
    // works the same way.
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), FilterEdit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, this, Reported([this] { ClearFilter(); }));
    auto* toList = new QShortcut(QKeySequence(Qt::Key_Down), FilterEdit, nullptr, nullptr, Qt::WidgetShortcut);
    connect(toList, &QShortcut::activated, OrvelListBox, [this] { OrvelListBox->setFocus(); });
    connect(FilterEdit, &QLineEdit::returnPressed, OrvelListBox, [this] { OrvelListBox->setFocus(); });

    popup_ = new TListPopup(*OrvelListBox);
}

void TCatalogueView::SetPopupMenu(QMenu* menu)
{
    popup_->SetMenu(menu);
}

int TCatalogueView::SelectedRow() const
{
    const int i = OrvelListBox->SelectedIndex();
    // A selection beyond the end of the shown rows counts as none; -1 passes through unchanged.
    return i < state_.DisplayDatabase().Count() ? i : -1;
}

std::string TCatalogueView::SelectedFileName() const
{
    const int i = SelectedRow();
    // Returned as a copy, so callers can hold the name while the rows are replaced.
    return i < 0 ? std::string() : std::string(state_.DisplayDatabase().GetRecord(i).GetField(File));
}

void TCatalogueView::SelectByFileName(const std::string& fileName)
{
    const TOrvelDatabase& shown = state_.DisplayDatabase();
    if (shown.Count() > 0) {
        // A name that is not found gives a negative index, which becomes row 0. For row 7 the list
        // scrolls to row 6; for row 0 it scrolls to row 0 itself.
        const int i = std::max(shown.Find(File, fileName), 0);
        const int top = std::max(i - 1, 0);
        OrvelListBox->SelectRow(i);
        // The selected row is shown second from the top.
        OrvelListBox->scrollTo(ListModel->index(top, 0), QAbstractItemView::PositionAtTop);
    }
    // SelectRow reports nothing, so this is the one report. It is also sent when the list is
    // empty, so receivers must cope with no selected row.
    emit rowClicked();
}

void TCatalogueView::RestoreDatabase()
{
    // Read before the state changes, since the reload drops the selection.
    const std::string selected = SelectedFileName();
    {
        // Without the blocker, clearing the field would run FilterEditChange and so filter and
        // select once more before the restore.
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    state_.Restore();
    SelectByFileName(selected);
}

void TCatalogueView::SortDatabase(int column)
{
    const std::string selected = SelectedFileName();
    if (selected.empty())
        return;
    state_.SortByColumn(column);
    SelectByFileName(selected);
}

bool TCatalogueView::ShowNewPieces()
{
    if (state_.NewPieces().empty())
        return false;
    const std::string chosen = state_.Chosen();
    {
        const QSignalBlocker quiet(FilterEdit);
        FilterEdit->clear();
    }
    state_.ShowNewPieces();
    SelectByFileName(chosen);
    // Where the chosen piece is not among the new ones, the first row is selected instead. A
    // receiver of rowClicked that takes that row as the choice would overwrite the user's, so it
    // is put back.
    state_.SetChosen(chosen);
    return true;
}

void TCatalogueView::TakeChoice()
{
    // With no row selected the earlier choice stands.
    if (!SelectedFileName().empty())
        state_.SetChosen(SelectedFileName());
}

void TCatalogueView::SetIdle(bool idle)
{
    // Header clicks would sort and typing would filter. Ctrl+F checks the field's enabled state,
    // so it is off as well; rows can still be selected.
    OrvelListBox->header()->setSectionsClickable(idle);
    FilterEdit->setEnabled(idle);
}

int TCatalogueView::GetHeaderWidth(int index) const
{
    return OrvelListBox->header()->sectionSize(index);
}

void TCatalogueView::SetHeaderWidth(int index, int width)
{
    // A width of -5 becomes 0 and 20000 becomes 10000.
    OrvelListBox->header()->resizeSection(index, std::clamp(width, 0, 10000));
}

void TCatalogueView::FilterEditChange()
{
    // The piece the user chose stays chosen: selected while the find shows
    // it, and again once the find is cleared.
    const std::string chosen = state_.Chosen();
    // If the chosen piece is filtered out, SelectByFileName falls back to row 0, and SetChosen
    // below restores the choice. Once the find is cleared, the same steps find the piece again and
    // select it.
    state_.Filter(FilterEdit->text().toStdString());
    SelectByFileName(chosen);
    state_.SetChosen(chosen);
}

void TCatalogueView::ClearFilter()
{
    // Back to the whole catalogue, also from the new pieces; the sort stays.
    if (state_.ShowsNewPieces() && FilterEdit->text().isEmpty()) {
        // Clearing a field that is already empty emits no textChanged, so the filter has to be run
        // directly here.
        state_.LeaveNewPieces();
        FilterEditChange();
        return;
    }
    // Done before the clear, whose textChanged runs the filter at once; that filter must no longer
    // work on the new pieces.
    state_.LeaveNewPieces();
    FilterEdit->clear();
}

// Runs on each rowsReset. The empty master catalogue is tested before the empty shown one, because
// an empty catalogue shows no rows either and needs the other hint.
void TCatalogueView::ReloadListRows()
{
    // The rows are replaced; the caller selects and shows a row itself.
    OrvelListBox->Quietly([this] { ListModel->ReloadRows(); });
    // An empty list says how to fill it, or why it is empty.
    if (state_.MasterDatabase().Count() == 0)
        OrvelListBox->SetEmptyText(
            tr("The catalogue is empty. Fill it with Data > Update Orvel database ... (Ctrl+U)."));
    else if (state_.DisplayDatabase().Count() == 0)
        OrvelListBox->SetEmptyText(tr("No piece holds what the find field holds."));
    else
        OrvelListBox->SetEmptyText(QString());
}

} // namespace orvel

/*
 * Shows catalogue records as a flat table and turns the user's selecting into signals. The model
 * reads each cell from the database when the view asks, the delegate draws its text, and the list
 * box decides which selection changes are reported. Changes made inside Quietly stay silent, while
 * the user's go out as rowClicked. A flag carried from mouse press to click keeps one click from
 * being reported twice.
 */
#include "app/forms/catalogue_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace orvel {

TCatalogueListModel::TCatalogueListModel(const TOrvelDatabase& database, QObject* parent)
    : QAbstractTableModel(parent), database_(database)
{
}

int TCatalogueListModel::rowCount(const QModelIndex& parent) const
{
    // A tree view also asks for the children of rows; answering 0 for a valid parent keeps the
    // table flat.
    return parent.isValid() ? 0 : database_.Count();
}

int TCatalogueListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCatalogueListModel::data(const QModelIndex& index, int role) const
{
    // The count is read at each call, so an index kept from a longer list gives an empty value
    // instead of reaching past the last record.
    if (!index.isValid() || index.row() >= database_.Count() || index.column() >= ColumnCount)
        return {};
    const TListColumn& column = ListColumn(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const std::string_view text = database_.GetRecord(index.row()).GetField(column.field);
        // The size is passed because a string_view need not end in a null character.
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TCatalogueListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    // A column with an empty caption gets an empty string without going through the translator.
    if (role == Qt::DisplayRole)
        return *ListColumn(section).caption
                   ? QCoreApplication::translate("TCatalogueListModel", ListColumn(section).caption)
                   : QString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void TCatalogueListModel::ReloadRows()
{
    // The records have already been replaced when this runs. The pair makes attached views drop
    // what they hold, including the selection, so the caller has to select a row again.
    beginResetModel();
    endResetModel();
}

void TCatalogueListModel::RowChanged(int row)
{
    // Both corners are inclusive, hence ColumnCount - 1 for the last cell of the row.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TCatalogueCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With its text removed, the style draws only the rest of the cell; otherwise the text would
    // appear twice, once with the style's own margins.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them, then the text.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // A section from 50 to 150 gives a text area starting at 52 and 92 wide, so it ends at 144.
    const QRect cell(opt.rect.left() + 2, opt.rect.top(), opt.rect.width() - 8, opt.rect.height());
    // Columns can be dragged down to width 0, and at 8 or less no room is left for text.
    if (cell.width() <= 0 || text.isEmpty())
        return;
    // The view uses the same painter for the cells that follow, so the clip and pen set here must
    // be undone.
    painter->save();
    painter->setClipRect(cell);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(cell, int(opt.displayAlignment) | Qt::TextSingleLine, text);
    painter->restore();
}

TOrvelListBox::TOrvelListBox(QWidget* parent) : TListBoxView<QTreeView>(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all rows instead of measuring each, which matters
    // for a long catalogue.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false); // the header's click runs the program's own sort
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new TCatalogueCellDelegate(this));
    connect(this, &QAbstractItemView::clicked, this, &TOrvelListBox::Clicked);

    QHeaderView* h = header();
    h->setObjectName(QStringLiteral("OrvelHeaderControl"));
    h->setSectionsMovable(false);
    h->setSectionsClickable(true);
    h->setStretchLastSection(false);
    // A column may be narrowed to nothing. These two limits match the clamp in
    // TCatalogueView::SetHeaderWidth.
    h->setMinimumSectionSize(0);
    h->setMaximumSectionSize(10000);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setDefaultAlignment(Qt::AlignCenter);
}

int TOrvelListBox::SelectedIndex() const
{
    // There is no selection model until a model has been set.
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TOrvelListBox::SelectRow(int row)
{
    // setCurrentIndex and clearSelection both end in selectionChanged, which stays silent while
    // Quietly runs. Any row out of range, not just -1, clears the selection.
    Quietly([&] {
        if (row < 0 || !model() || row >= model()->rowCount())
            clearSelection();
        else
            setCurrentIndex(model()->index(row, 0));
    });
}

void TOrvelListBox::SetEmptyText(const QString& text)
{
    if (text == emptyText_)
        return;
    emptyText_ = text;
    viewport()->update();
}

// The hint is drawn over the finished, empty view, and only when a model is set and has no rows.
void TOrvelListBox::paintEvent(QPaintEvent* event)
{
    TListBoxView<QTreeView>::paintEvent(event);
    if (emptyText_.isEmpty() || !model() || model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     emptyText_);
}

void TOrvelListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TOrvelListBox::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the base class handles the press, because that handling may select a row and
    // set the flag through selectionChanged. This also drops a flag left by a keyboard move.
    changedByPress_ = false;
    TListBoxView<QTreeView>::mousePressEvent(event);
}

void TOrvelListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (quiet_)
        return;
    // With row 3 selected, a press on row 5 sets this and reports; the click on release then finds
    // it set and stays silent. A second click on row 5 changes no selection, so Clicked reports
    // that one.
    changedByPress_ = true;
    emit rowClicked();
}

void TOrvelListBox::Clicked()
{
    // A click that selected another row was reported when it selected it;
    // a click on the selected row is reported here.
    if (!changedByPress_)
        emit rowClicked();
    changedByPress_ = false;
}

} // namespace orvel

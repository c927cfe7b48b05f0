#pragma once

#include "catalogue/catalogue_db.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <array>

namespace orvel {

// The list's ten columns: caption, the record field shown, default width and
// cell alignment.
struct ListColumn {
    const char* caption;
    int field;
    int defaultWidth;
    Qt::Alignment alignment;
};
inline constexpr int ColumnCount = 10;
extern const std::array<ListColumn, ColumnCount> ListColumns;

// Rows of a catalogue, read straight from its records: row i is record i.
// The catalogue is the main window's; the model copies nothing.
class TCatalogueListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TCatalogueListModel(const TOrvelDatabase& database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The catalogue's rows were replaced (filled, sorted, filtered).
    void ReloadRows();
    // One record's fields changed.
    void RowChanged(int row);

private:
    const TOrvelDatabase& database_;
};

// Paints a cell from the section's left edge + 2 to its right edge - 6, on
// one line, cut (not elided) at the cell's edges, "&" as itself.
class TCatalogueCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The catalogue list: a single-selection table of rows with a header.
// A mouse click, and a change of row made with the keyboard, are reported as
// rowClicked; Enter as enterPressed.
class TOrvelListBox : public QTreeView {
    Q_OBJECT
public:
    explicit TOrvelListBox(QWidget* parent = nullptr);
    int SelectedIndex() const;

signals:
    void rowClicked();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orvel

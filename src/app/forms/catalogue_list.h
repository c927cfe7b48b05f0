#pragma once

#include "app/list_columns.h"
#include "catalogue/catalogue_db.h"
#include "ui/list_box_view.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <array>

namespace orvel {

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
// Every change of the selected row that the user makes (click, drag,
// keyboard) and a click on the selected row are reported as rowClicked;
// Enter as enterPressed. A row the program selects is reported by the
// program itself.
class TOrvelListBox : public TListBoxView<QTreeView> {
    Q_OBJECT
public:
    explicit TOrvelListBox(QWidget* parent = nullptr);
    int SelectedIndex() const;
    // Selects a row (-1: none) without reporting it.
    void SelectRow(int row);
    // What the list says while it has no row: how to fill it.
    void SetEmptyText(const QString& text);
    const QString& EmptyText() const { return emptyText_; }
    // Runs f, which changes the rows or the selection, without reports.
    template <typename F>
    void Quietly(F&& f)
    {
        const bool before = quiet_;
        quiet_ = true;
        f();
        quiet_ = before;
    }

signals:
    void rowClicked();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void Clicked();

    bool quiet_ = false;
    bool changedByPress_ = false;
    QString emptyText_;
};

} // namespace orvel

#pragma once

#include <QObject>
#include <QString>

#include <string>

class QLineEdit;
class QMenu;
class QWidget;

namespace orvel {

class TCatalogueListModel;
class TCatalogueState;
class TListPopup;
class TOrvelListBox;

// The catalogue list of the main window: the find field above the list,
// the list with its header, the keys between them (Ctrl+F finds, Esc shows
// everything again, Down or Enter goes on to the rows found), and the piece
// the user chose, kept through finds and sorts. It shows the catalogue
// state's shown catalogue and follows its signals; what a row does, the
// window wires.
class TCatalogueView : public QObject {
    Q_OBJECT
public:
    // Builds the field and the list on side; window: where Ctrl+F works.
    TCatalogueView(TCatalogueState& state, QWidget& side, QWidget& window);

    int SelectedRow() const;
    // The File of the selected row; empty when none is selected.
    std::string SelectedFileName() const;
    // Selects the row of fileName (the first row when there is none),
    // shows it second from the top, and says rowClicked.
    void SelectByFileName(const std::string& fileName);
    // The whole catalogue in its own order, no find, no sort; the selected
    // piece stays selected.
    void RestoreDatabase();
    // Sorts the shown rows by a column (again: the other way round); a
    // list without a selected row is left as it is.
    void SortDatabase(int column);
    // The pieces the last update added, as the list; false when it added
    // none.
    bool ShowNewPieces();
    // The piece a flow acts on is the user's choice, even where the find
    // selected it.
    void TakeChoice();
    // While a flow runs, nothing changes the rows.
    void SetIdle(bool idle);
    int GetHeaderWidth(int index) const;
    void SetHeaderWidth(int index, int width);
    // The pop-up the list opens on a right click, the Menu key or
    // Shift+F10.
    void SetPopupMenu(QMenu* menu);

    QLineEdit* FilterEdit = nullptr;
    TOrvelListBox* OrvelListBox = nullptr;
    TCatalogueListModel* ListModel = nullptr;

signals:
    // A row was clicked, or selected by the program: its folder is shown.
    void rowClicked();
    // A double click or Enter on a row: its piece is fetched.
    void fetchRequested();
    // A header section was clicked.
    void sectionClicked(int section);

private:
    void FilterEditChange();
    void ClearFilter();
    void ReloadListRows();

    TCatalogueState& state_;
    TListPopup* popup_ = nullptr;
};

} // namespace orvel

#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvel {

class TOrvelDatabase;

// Filters the main window's list: the records of the source catalogue that
// meet every chosen condition are copied into the target catalogue.
// The dialog lives as long as the main window; closing only hides it, so the
// conditions stay as the user left them.
class TSearchDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSearchDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was closed with Ok, in which
    // case target holds the matching records of source.
    bool Execute(TOrvelDatabase& target, const TOrvelDatabase& source);

    // The catalogues the next ApplyFilter works on. Execute sets them for
    // the time it is open; neither is owned.
    void SetCatalogues(TOrvelDatabase* target, const TOrvelDatabase* source);
    // Replaces target with clones of the matching records of source, in
    // source order.
    void ApplyFilter();

    // Stores the position; called once at shut-down. May throw TOrvelError.
    void FormDestroy();

private:
    void FormCreate();
    void ResetButtonClick();
    void OkButtonClick();

    QComboBox* stateComboBox_ = nullptr;
    QComboBox* starComboBox_ = nullptr;
    QComboBox* genreComboBox_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QLineEdit* authorEdit_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    TOrvelDatabase* target_ = nullptr;
    const TOrvelDatabase* source_ = nullptr;
};

} // namespace orvel
